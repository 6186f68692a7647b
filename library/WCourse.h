// One course of the course list: its title and description; a left click opens it, a right
// click or a long press opens its menu (provider pages, storage folder, deleting). GUI thread.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>

#include "library/CourseShare.h"

class QLabel;
class QMenu;
class QProgressBar;
class CourseHost;

class WCourse : public QWidget {
    Q_OBJECT
public:
    // Asks for a new storage folder (parent, title, start folder); an empty answer cancels.
    // Tests replace it; the default is the system's folder chooser.
    using FolderChooser = std::function<QString(QWidget *, QString const &, QString const &)>;
    static FolderChooser chooseFolder;

    // info is the course info document; win receives the open request and rebuilds the list
    // after a deletion (may be null in tests of the row alone).
    WCourse(CourseHost *host, QByteArray const &lid, QByteArray const &cid, QString const &path,
            QJsonObject const &info, QWidget *parent = nullptr);

    // Visible for an empty query or one found in the lower-cased name or description.
    bool Matches(QString const &query) const;

    // Builds the context menu, parented to the row; Menu runs it modally at a global position.
    QMenu *BuildMenu();
    void Menu(QPoint const &globalPos);

    QLabel *NameLabel() const { return m_name; }
    QLabel *DescLabel() const { return m_desc; }
    QString const &NameKey() const { return m_nameKey; }
    QString const &DescKey() const { return m_descKey; }
    QString const &Path() const { return m_path; }
    QByteArray const &Lid() const { return m_lid; }
    QByteArray const &Cid() const { return m_cid; }

    // The provider's pages for this course; the download page is empty while the package's
    // page element is unknown.
    QString SupportPage() const;
    QString DownloadPage() const;

    // Shows how far the learner has come in the course (nothing when the course has neither
    // media nor exams), and lets the menu clear it. Never called where no progress is kept.
    void SetShare(CourseShare const &share);
    bool HasShare() const { return m_hasShare; }
    CourseShare const &Share() const { return m_share; }
    // Null until a share is set.
    QLabel *ShareLabel() const { return m_shareLabel; }
    QProgressBar *ShareBar() const { return m_shareBar; }

protected:
    bool event(QEvent *event) override;

private:
    void OpenUrl(QString const &url);
    void ShowStorage();
    void ChangeStorage();
    void DeleteFiles();
    void DeleteCourse();
    void ClearProgress();

    CourseHost *m_host;
    QLabel *m_name;
    QLabel *m_desc;
    QString m_nameKey;
    QString m_descKey;
    QString m_path;
    QByteArray m_lid;
    QByteArray m_cid;
    bool m_hasShare = false;
    CourseShare m_share;
    QProgressBar *m_shareBar = nullptr;
    QLabel *m_shareLabel = nullptr;
};
