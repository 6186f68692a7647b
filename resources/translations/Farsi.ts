<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>بستن برنامه</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>پایگاه داده برنامه باز نشد.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت افزایش می‌دهد و در دستگاه‌هایی با پردازنده ضعیف ممکن است باعث وقفه در پخش شود.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هنگام دسترسی به پایگاه داده خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>این دوره دیگر در کتابخانه نیست. به فهرست دوره‌ها برگردید و آن را دوباره اضافه کنید.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>خطای %1 هنگام دانلود از %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه روی همه</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک‌کردن</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ‌کردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام‌صفحه</translation>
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
        <translation>پخش/مکث</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>نمایش/پنهان کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>قطع/وصل صدا</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Courses Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 6px;'&gt;هنوز هیچ دوره‌ای اضافه نشده است.&lt;/div&gt;&lt;div&gt;دوره‌ها با فرمان korvane-import و فایل‌های بسته دوره اضافه می‌شوند، برای نمونه:&lt;/div&gt;&lt;div dir='ltr' style='margin: 6px 0; font-family: monospace;'&gt;korvane-import course.json&lt;/div&gt;&lt;div&gt;با اجرای دوباره برنامه در این فهرست دیده می‌شوند.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحه پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحه دانلود</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا از حذف فایل‌های %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف دوره، فایل‌های آن را حذف نمی‌کند. آیا از حذف %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>پاک کردن پیشرفت</translation>
    </message>
    <message>
        <source>Clear %1 Progress?</source>
        <translation>آیا از پاک کردن پیشرفت خود در %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Share Watched %1.</source>
        <translation>%1٪ دیده شده</translation>
    </message>
    <message>
        <source>Share Exams %1 %2.</source>
        <translation>%1 از %2 آزمون گذرانده شده</translation>
    </message>
    <message>
        <source>Share Both %1 %2 %3.</source>
        <translation>%1٪ دیده شده، %2 از %3 آزمون گذرانده شده</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دانلود</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا از حذف فایل %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Mark as Watched</source>
        <translation>علامت دیده شده</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>پاک کردن پیشرفت</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Watched %1.</source>
        <translation>%1٪ دیده شده</translation>
    </message>
    <message>
        <source>Read.</source>
        <translation>خوانده شده</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Exam Passed.</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Retake Minutes %1.</source>
        <translation>آزمون مجدد پس از %1 دقیقه</translation>
    </message>
    <message>
        <source>Retake Hours %1.</source>
        <translation>آزمون مجدد پس از %1 ساعت</translation>
    </message>
    <message>
        <source>Retake Days %1.</source>
        <translation>آزمون مجدد پس از %1 روز</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>Exam Minimum %1</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message>
        <source>Exam Duration %1</source>
        <translation>مدت آزمون: %1 دقیقه</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>%1 دقیقه</translation>
    </message>
    <message>
        <source>Exam Hours %1</source>
        <translation>%1 ساعت</translation>
    </message>
    <message>
        <source>Exam Days %1</source>
        <translation>%1 روز</translation>
    </message>
    <message>
        <source>Exam Server Failure.</source>
        <translation>› ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>› زمان آزمون پایان یافت.</translation>
    </message>
    <message>
        <source>Exam Wait %1.</source>
        <translation>› شرکت مجدد در آزمون پس از: %1</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</translation>
    </message>
    <message>
        <source>Exam No Questions.</source>
        <translation>› این آزمون هنوز سوالی ندارد.</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیره فایل روی دیسک وجود نداشت.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دانلود برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>به یکی از دلایل قبول نشدن در آزمون پیش‌نیاز، پرداخت نکردن اقساط یا... امکان دسترسی به این مطلب وجود ندارد. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Course.</source>
        <translation>دوره این فایل دیگر در کتابخانه نیست.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف از فهرست دانلود</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دانلود</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دانلود</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;دانلود زمان‌بندی‌شده غیرفعال است.&lt;/div&gt;&lt;div&gt;برای فعال کردن دانلود زمان‌بندی‌شده، ساعت شروع و پایان دانلود را در تنظیمات برنامه تعیین کنید.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;هیچ فایلی به فهرست دانلود اضافه نشده است.&lt;/div&gt;&lt;div&gt;برای افزودن فایل به فهرست دانلود، روی آن راست‌کلیک کنید و «افزودن به فهرست دانلود» را انتخاب کنید.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامه پخش از محل قبلی هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامه پخش با تغییر فوکوس پنجره</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دانلود شبانه</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه باز باشد.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دانلود فایل کم‌پیچیدگی</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با پردازنده گرافیکی</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای مونو</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه داده برنامه</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زبان جدید پس از راه‌اندازی مجدد برنامه اعمال می‌شود.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>راه‌اندازی مجدد</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>بازنشانی برنامه همه دوره‌های ثبت‌شده را حذف می‌کند، اما فایل‌ها را حذف نمی‌کند. آیا از بازنشانی برنامه اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Support</source>
        <translation>پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش مجدد</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دانلود مجدد</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دانلود نسخه جدید</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>راهنمای خطای شبکه</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدید برنامه در دسترس است.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هنگام اتصال به سرور خطای شبکه %1 رخ داد.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت از فضای درایو %1 را آزاد کنید.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود، لطفاً نسخه جدید را دانلود و نصب کنید.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل بارگذاری نشده یا ناشر آن را از سرور حذف کرده است.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارگذاری این فایل هنوز کامل نشده است.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دانلود برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>به یکی از دلایل قبول نشدن در آزمون پیش‌نیاز، پرداخت نکردن اقساط یا... امکان دسترسی به این مطلب وجود ندارد. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل خطای %1 رخ داد.</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>نسخه %1</translation>
    </message>
</context>
</TS>
