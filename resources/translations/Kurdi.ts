<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb_IQ">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>داخستنی بەرنامە</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>بنکەدراوەی بەرنامەکە نەکرایەوە.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە باری پرۆسێسکردن زیاد دەکات و لە ئامێرێک کە پرۆسێسەرەکەی لاوازە، لەوانەیە ببێتە هۆی پچڕان لە لێداندا.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی دەستگەیشتن بە بنکەدراوە.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>ئەم خولە چیتر لە کتێبخانەکەدا نییە. بگەڕێوە بۆ لیستی خولەکان و دووبارە زیادی بکە.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی داگرتن لە %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/ڕاگرتن</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی شریتی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان/شاردنەوەی شریتی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>ڕێنمایی تۆڕ</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بێدەنگکردن/لابردنی بێدەنگی</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەبۆدانراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Courses Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 6px;'&gt;هێشتا هیچ خولێک زیاد نەکراوە.&lt;/div&gt;&lt;div&gt;خولەکان بە فەرمانی korvane-import و فایلەکانی پاکێجی خول زیاد دەکرێن، بۆ نموونە:&lt;/div&gt;&lt;div dir='ltr' style='margin: 6px 0; font-family: monospace;'&gt;korvane-import course.json&lt;/div&gt;&lt;div&gt;کاتێک بەرنامەکە دووبارە دەست پێ دەکاتەوە لێرە دەردەکەون.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیریی پاکێج</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>پەڕەی داگرتن</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>هەڵبژاردنی شوێنی نوێ</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>دڵنیایت لە سڕینەوەی فایلەکانی %1؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیایت لە سڕینەوەی %1؟</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>سڕینەوەی پێشکەوتن</translation>
    </message>
    <message>
        <source>Clear %1 Progress?</source>
        <translation>دڵنیایت لە سڕینەوەی پێشکەوتنت لە %1؟</translation>
    </message>
    <message>
        <source>Share Watched %1.</source>
        <translation>%1٪ بینراوە</translation>
    </message>
    <message>
        <source>Share Exams %1 %2.</source>
        <translation>%1 لە %2 تاقیکردنەوە دەرچووە</translation>
    </message>
    <message>
        <source>Share Both %1 %2 %3.</source>
        <translation>%1٪ بینراوە، %2 لە %3 تاقیکردنەوە دەرچووە</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>دڵنیایت لە سڕینەوەی فایلی %1؟</translation>
    </message>
    <message>
        <source>Mark as Watched</source>
        <translation>وەک بینراو نیشانە بکە</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>سڕینەوەی پێشکەوتن</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Watched %1.</source>
        <translation>%1٪ بینراوە</translation>
    </message>
    <message>
        <source>Read.</source>
        <translation>خوێندراوەتەوە</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Exam Passed.</source>
        <translation>دەرچووە</translation>
    </message>
    <message>
        <source>Retake Minutes %1.</source>
        <translation>تاقیکردنەوەی دووبارە دوای %1 خولەک</translation>
    </message>
    <message>
        <source>Retake Hours %1.</source>
        <translation>تاقیکردنەوەی دووبارە دوای %1 کاتژمێر</translation>
    </message>
    <message>
        <source>Retake Days %1.</source>
        <translation>تاقیکردنەوەی دووبارە دوای %1 ڕۆژ</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>کۆتاییهێنان بە تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>تێپەڕێنراوە</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>پێشمەرجی بابەتەکانی دواتر</translation>
    </message>
    <message>
        <source>Exam Minimum %1</source>
        <translation>کەمترین ڕێژەی وەڵامی دروست: %1</translation>
    </message>
    <message>
        <source>Exam Duration %1</source>
        <translation>ماوەی تاقیکردنەوە: %1 خولەک</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>دووبارە بەشداریکردن: %1</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>%1 خولەک</translation>
    </message>
    <message>
        <source>Exam Hours %1</source>
        <translation>%1 کاتژمێر</translation>
    </message>
    <message>
        <source>Exam Days %1</source>
        <translation>%1 ڕۆژ</translation>
    </message>
    <message>
        <source>Exam Server Failure.</source>
        <translation>› پەیوەندی بە ڕاژەکارەوە نەکرا.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>› کاتی تاقیکردنەوە کۆتایی هات.</translation>
    </message>
    <message>
        <source>Exam Wait %1.</source>
        <translation>› دووبارە بەشداریکردن لە تاقیکردنەوە دوای: %1</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› وەڵامی دروست بۆ %1 لە %2 پرسیار، کەمترین نمرە بەدەست نەهات.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› وەڵامی دروست بۆ %1 لە %2 پرسیار، کەمترین نمرە بەدەست هات.</translation>
    </message>
    <message>
        <source>Exam No Questions.</source>
        <translation>› ئەم تاقیکردنەوەیە هێشتا هیچ پرسیارێکی نییە.</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>بۆشایی پێویست لەسەر دیسک نەبوو بۆ پاشەکەوتکردنی فایلەکە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی کردنەوەی فایلەکە.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی نووسینی فایلەکە.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>داگرتن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>بەهۆی یەکێک لە هۆکارەکانی دەرنەچوون لە تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان... دەستگەیشتن بەم بابەتە ناکرێت. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Course.</source>
        <translation>خولی ئەم فایلە چیتر لە کتێبخانەکەدا نییە.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>سڕینەوە لە لیستی داگرتن</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی داگرتن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>ڕێکخستنەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>ڕاگرتن/داگرتن</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>ڕێنمایی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;داگرتنی خشتەبۆدانراو ناچالاکە.&lt;/div&gt;&lt;div&gt;بۆ چالاککردنی داگرتنی خشتەبۆدانراو، کاتی دەستپێک و کۆتایی داگرتن لە ڕێکخستنەکانی بەرنامەدا دیاری بکە.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;هیچ فایلێک بۆ لیستی داگرتن زیاد نەکراوە.&lt;/div&gt;&lt;div&gt;بۆ زیادکردنی فایلێک بۆ لیستی داگرتن، کرتەی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی داگرتن» هەڵبژێرە.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>ڕێنمایی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>بەردەوامبوونی لێدان لە شوێنی پێشوو لە کاتی دەستپێکردنی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>وەستان و بەردەوامبوون بە گۆڕانی فۆکەسی پەنجەرە</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>داگرتنی شەوانە</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>بەرنامەکە دەبێت لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>داگرتنی فایلی ئاڵۆزیی کەم</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>پیشاندانی ڤیدیۆ بە پرۆسێسەری گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچە</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونەوەرگرتن</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی مۆنۆ</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی بنکەدراوەی بەرنامە</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زمانە نوێیەکە دوای دەستپێکردنەوەی بەرنامەکە جێبەجێ دەبێت.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دەستپێکردنەوە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>ڕێکخستنەوەی بەرنامە هەموو خولە تۆمارکراوەکان دەسڕێتەوە، بەڵام فایلەکان ناسڕێتەوە. دڵنیایت لە ڕێکخستنەوەی بەرنامەکە؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Support</source>
        <translation>پشتگیریی پاکێج</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>داگرتنەوە</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>چوون بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>داگرتنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>ڕێنمایی هەڵە</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>ڕێنمایی هەڵەی تۆڕ</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هەڵەی تۆڕی %1 ڕوویدا لە کاتی پەیوەندیکردن بە ڕاژەکارەوە.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی کردنەوەی فایلەکە.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی خوێندنەوەی فایلەکە.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی نووسینی فایلەکە.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت بۆشایی لە درایڤی %1 بەتاڵ بکەرەوە.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانە نوێیەکە دابگرە و دایبمەزرێنە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە بار نەکراوە یان بڵاوکەرەوە لە ڕاژەکار سڕیویەتییەوە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>ئەم فایلە هێشتا بە تەواوی بار نەکراوە.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>داگرتن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>بەهۆی یەکێک لە هۆکارەکانی دەرنەچوون لە تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان... دەستگەیشتن بەم بابەتە ناکرێت. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەیەکی نەناسراو %1-%2 ڕوویدا.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی لێدانی فایلەکە.</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>وەشانی %1</translation>
    </message>
</context>
</TS>
