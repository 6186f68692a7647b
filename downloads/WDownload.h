// One row of the download list: a queued media file with its delete button, name, progress,
// spinner while it is fetched and error icon once it failed. Holds the queue row's data.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class BButton;
class QLabel;
class SDownloads;
class WLoad;

class WDownload : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameElidePx = 200;
    static constexpr int kErrorIconPx = 16;
    // The row's state besides the failure codes above 0.
    static constexpr int kWaiting = 0;
    static constexpr int kInterrupted = -1;

    WDownload(SDownloads *queue, int id, QByteArray const &lid, QByteArray const &cid,
              QByteArray const &mid, int low, qint64 size, QString const &name);

    // The tooltip of a failure code; a null string leaves the previous tooltip as it was.
    static QString ErrorText(int code, int fileError);

    // Hides the error icon; hides the spinner when paused, shows it spinning otherwise.
    void Pause(bool paused);
    // The progress text: the truncated percentage.
    void SetProgress(double progress);
    // Shows the error icon with the tooltip of the code.
    void Fail(int code, int fileError);
    // Hides the error icon, if any.
    void ClearError();

    int Id() const { return m_id; }
    QByteArray const &Lid() const { return m_lid; }
    QByteArray const &Cid() const { return m_cid; }
    QByteArray const &Mid() const { return m_mid; }
    int Low() const { return m_low; }
    qint64 Size() const { return m_size; }
    QString const &Name() const { return m_name; }

    QLabel *NameLabel() const { return m_nameLabel; }
    QLabel *ProgressLabel() const { return m_progress; }
    WLoad *Spinner() const { return m_spinner; }
    QLabel *ErrorIcon() const { return m_error; }
    BButton *DeleteButton() const { return m_delete; }

    int state = kWaiting; // 0 waiting, -1 interrupted, above 0 failed with that code

private:
    int m_id;
    QByteArray m_lid;
    QByteArray m_cid;
    QByteArray m_mid;
    int m_low;
    qint64 m_size; // files of 2 GiB and more exist
    QString m_name;

    BButton *m_delete;
    QLabel *m_nameLabel;
    QLabel *m_progress;
    WLoad *m_spinner = nullptr; // made the first time the row becomes active
    QLabel *m_error = nullptr;  // made the first time the row fails
};
