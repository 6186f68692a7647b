#pragma once

// Colours the download list sets on its own widgets, apart from the application's style sheet.
namespace DownloadStyle {

// Notices above the list: a dark maroon strip.
inline const char *const kNotice = "background: #402; border-top: 1px solid #102;";
// The paused/working spinner of a row, drawn on the sidebar.
inline const char *const kSpinner = "#FFF";

} // namespace DownloadStyle
