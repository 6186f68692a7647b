#pragma once

// Colours the download list sets on its own widgets, apart from the application's style sheet.
namespace DownloadStyle {

// Notices above the list: a dark maroon strip, with a grey light enough to read on it.
inline const char *const kNotice = "background: #402; border-top: 1px solid #102; color: #878787;";
// The paused/working spinner of a row, drawn on the pale sidebar: white would vanish there.
inline const char *const kSpinner = "#8c8c8c";

} // namespace DownloadStyle
