<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>QObject</name>
    <message>
        <source>Close APP</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>تعذّر فتح قاعدة بيانات البرنامج.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Rate Computation.</source>
        <translation>تؤدي زيادة سرعة التشغيل إلى زيادة عبء المعالجة بالنسبة نفسها، وقد تسبب انقطاعًا في التشغيل على الأجهزة ذات المعالجات الضعيفة.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>إعادة تعيين البرنامج</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث الخطأ %1 أثناء الوصول إلى قاعدة البيانات.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينتهِ الاختبار بعد.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>لم تعد هذه الدورة في المكتبة. عد إلى قائمة الدورات وأضفها مرة أخرى.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>الخطأ %1 أثناء التنزيل من %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائمًا في المقدمة</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>الحجم العادي</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار/إخفاء الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم/إلغاء كتم الصوت</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Courses Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 6px;'&gt;لم تتم إضافة أي دورة بعد.&lt;/div&gt;&lt;div&gt;تُضاف الدورات بالأمر korvane-import مع ملفات حزم الدورات، مثلًا:&lt;/div&gt;&lt;div dir='ltr' style='margin: 6px 0; font-family: monospace;'&gt;korvane-import course.json&lt;/div&gt;&lt;div&gt;تظهر هنا عند تشغيل البرنامج مرة أخرى.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحة التنزيل</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>إظهار موقع التخزين</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير موقع التخزين</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختيار موقع جديد</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>هل أنت متأكد من حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لا يحذف ملفاتها. هل أنت متأكد من حذف %1؟</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>مسح التقدم</translation>
    </message>
    <message>
        <source>Clear %1 Progress?</source>
        <translation>هل أنت متأكد من مسح تقدمك في %1؟</translation>
    </message>
    <message>
        <source>Share Watched %1.</source>
        <translation>تمت مشاهدة %1٪</translation>
    </message>
    <message>
        <source>Share Exams %1 %2.</source>
        <translation>اجتياز %1 من %2 اختبارات</translation>
    </message>
    <message>
        <source>Share Both %1 %2 %3.</source>
        <translation>تمت مشاهدة %1٪، اجتياز %2 من %3 اختبارات</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>هل أنت متأكد من حذف ملف %1؟</translation>
    </message>
    <message>
        <source>Mark as Watched</source>
        <translation>وضع علامة كمُشاهَد</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>مسح التقدم</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Watched %1.</source>
        <translation>تمت مشاهدة %1٪</translation>
    </message>
    <message>
        <source>Read.</source>
        <translation>مقروء</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Exam Passed.</source>
        <translation>ناجح</translation>
    </message>
    <message>
        <source>Retake Minutes %1.</source>
        <translation>إعادة الاختبار بعد %1 دقيقة</translation>
    </message>
    <message>
        <source>Retake Hours %1.</source>
        <translation>إعادة الاختبار بعد %1 ساعة</translation>
    </message>
    <message>
        <source>Retake Days %1.</source>
        <translation>إعادة الاختبار بعد %1 يوم</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>بدء الاختبار</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>تم اجتيازه</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>متطلب سابق للمواد التالية</translation>
    </message>
    <message>
        <source>Exam Minimum %1</source>
        <translation>الحد الأدنى لنسبة الإجابات الصحيحة: %1</translation>
    </message>
    <message>
        <source>Exam Duration %1</source>
        <translation>مدة الاختبار: %1 دقيقة</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>إعادة الاختبار: %1</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>%1 دقيقة</translation>
    </message>
    <message>
        <source>Exam Hours %1</source>
        <translation>%1 ساعة</translation>
    </message>
    <message>
        <source>Exam Days %1</source>
        <translation>%1 يوم</translation>
    </message>
    <message>
        <source>Exam Server Failure.</source>
        <translation>› تعذّر الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>› انتهى وقت الاختبار.</translation>
    </message>
    <message>
        <source>Exam Wait %1.</source>
        <translation>› يمكن إعادة الاختبار بعد: %1</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› إجابة صحيحة عن %1 من %2 سؤال، لم يُبلغ الحد الأدنى للدرجة.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› إجابة صحيحة عن %1 من %2 سؤال، بُلغ الحد الأدنى للدرجة.</translation>
    </message>
    <message>
        <source>Exam No Questions.</source>
        <translation>› لا يحتوي هذا الاختبار على أسئلة بعد.</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>لم تكن هناك مساحة كافية على القرص لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا المحتوى لأحد الأسباب التالية: عدم اجتياز الاختبار المطلوب مسبقًا، أو عدم دفع الأقساط، أو... تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Course.</source>
        <translation>لم تعد دورة هذا الملف موجودة في المكتبة.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف من قائمة التنزيل</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>إعادة تعيين الأخطاء</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف مؤقت/تنزيل</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;التنزيل المجدول معطّل.&lt;/div&gt;&lt;div&gt;لتفعيل التنزيل المجدول، حدّد وقت بدء التنزيل وانتهائه في إعدادات البرنامج.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;لم تتم إضافة أي ملف إلى قائمة التنزيل.&lt;/div&gt;&lt;div&gt;لإضافة ملف إلى قائمة التنزيل، انقر عليه بزر الفأرة الأيمن واختر «إضافة إلى قائمة التنزيل».&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل من الموضع السابق عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>الإيقاف المؤقت والاستئناف عند تغيّر تركيز النافذة</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>إلى</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى البرنامج مفتوحًا خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>المخزن المؤقت</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسطة</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>المخرج</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العينة</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل العينات</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة تعيين قاعدة بيانات البرنامج</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>تُطبَّق اللغة الجديدة بعد إعادة تشغيل البرنامج.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>تؤدي إعادة تعيين البرنامج إلى حذف جميع الدورات المسجلة، لكنها لا تحذف الملفات. هل أنت متأكد من إعادة تعيين البرنامج؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Support</source>
        <translation>دعم الحزمة</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الانتقال إلى الاختبار</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة حول الخطأ</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>مساعدة حول خطأ الشبكة</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من التطبيق.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>حدث خطأ الشبكة %1 أثناء الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>الخطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب مسبقًا لهذا الجزء.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرّر ما لا يقل عن %2 ميغابايت من المساحة على محرك الأقراص %1.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من التطبيق مدعومًا، يرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>لم يُرفع هذا الملف أو أزاله الناشر من الخادم.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا المحتوى لأحد الأسباب التالية: عدم اجتياز الاختبار المطلوب مسبقًا، أو عدم دفع الأقساط، أو... تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>الإصدار %1</translation>
    </message>
</context>
</TS>
