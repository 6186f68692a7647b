<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program database could not be opened.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>Error %1 occurred while accessing the database.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>This course is no longer in the library. Go back to the course list and add it again.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalize</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Slidebar</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Slidebar</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>Back to Courses</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>Close Search</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Courses Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 6px;'&gt;No course has been added yet.&lt;/div&gt;&lt;div&gt;Courses are added with the korvane-import command and the course bundle files, for example:&lt;/div&gt;&lt;div dir='ltr' style='margin: 6px 0; font-family: monospace;'&gt;korvane-import course.json&lt;/div&gt;&lt;div&gt;They appear here when the player starts again.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete %1?</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>Clear Progress</translation>
    </message>
    <message>
        <source>Clear %1 Progress?</source>
        <translation>Are you sure you want to clear your progress in %1?</translation>
    </message>
    <message>
        <source>Share Watched %1.</source>
        <translation>%1% watched</translation>
    </message>
    <message>
        <source>Share Exams %1 %2.</source>
        <translation>%1 of %2 exams passed</translation>
    </message>
    <message>
        <source>Share Both %1 %2 %3.</source>
        <translation>%1% watched, %2 of %3 exams passed</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>Add to Download List</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Delete File</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Mark as Watched</source>
        <translation>Mark as Watched</translation>
    </message>
    <message>
        <source>Clear Progress</source>
        <translation>Clear Progress</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Watched %1.</source>
        <translation>%1% watched</translation>
    </message>
    <message>
        <source>Read.</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Exam Passed.</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Retake Minutes %1.</source>
        <translation>Retake in %1 min</translation>
    </message>
    <message>
        <source>Retake Hours %1.</source>
        <translation>Retake in %1 h</translation>
    </message>
    <message>
        <source>Retake Days %1.</source>
        <translation>Retake in %1 d</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>Prerequisite of the following items</translation>
    </message>
    <message>
        <source>Exam Minimum %1</source>
        <translation>Minimum correct answers: %1%</translation>
    </message>
    <message>
        <source>Exam Duration %1</source>
        <translation>Exam duration: %1 min</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>Retake after: %1</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Exam Hours %1</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>Exam Days %1</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>Exam Server Failure.</source>
        <translation>› Could not reach the server.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>› The exam time is over.</translation>
    </message>
    <message>
        <source>Exam Wait %1.</source>
        <translation>› You can take the exam again in: %1</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› %1 of %2 questions answered correctly; the minimum mark was not reached.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› %1 of %2 questions answered correctly; the minimum mark was reached.</translation>
    </message>
    <message>
        <source>Exam No Questions.</source>
        <translation>› This exam has no questions yet.</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Course.</source>
        <translation>The course of this file is no longer in the library.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;Scheduled download is disabled.&lt;/div&gt;&lt;div&gt;To activate the scheduled download, set the start and end time of the download in the program settings.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='font-weight: bold; margin-bottom: 2px;'&gt;No file has been added to the download list.&lt;/div&gt;&lt;div&gt;To add a file to the download list, right-click on it and select Add to Download List.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>The new language takes effect after the program restarts.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Resetting the program deletes all registered courses, but it wont delete the files. Are you sure to reset the program?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Support</source>
        <translation>Package Support</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>Network Error Help</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>Network error %1 occurred while connecting to the server.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error%1 in playing audio.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occurred while reading the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and instal the new version.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occurred.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occurred while playing the file.</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
</TS>
