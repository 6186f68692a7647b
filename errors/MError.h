// The error overlay of the player area: a dimmed frame with a centred box holding an icon, the
// message and a footer of action buttons with a help link. It turns a failure's triple (code,
// sub-code, text) into what it shows through the catalogue below. GUI thread only.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QUrl>

#include <vector>

class QLabel;
class QPushButton;

class MError : public QFrame {
    Q_OBJECT
public:
    // Action buttons, as bits of the generic Show's buttons argument.
    enum Button { kSupport = 0x02, kRetry = 0x04, kRedownload = 0x08, kExam = 0x10 };

    // What the Retry button starts again: the content item or the opening of the course.
    enum class Retrying { Content, Course };

    // How a catalogue row is chosen.
    enum class Match {
        Code,         // exactly this code
        OtherText,    // any other code below kPlayFromCode, with a text
        OtherNoText,  // any other code below kPlayFromCode, text empty
        PlayFromCode, // kPlayFromCode and above
    };
    // How the row shows itself.
    enum class Kind {
        Hide,    // the overlay is hidden, nothing else changes
        Generic, // the generic Show with the row's anchor, buttons and link label
        Direct,  // footer as the row says, the link hidden, the anchor unchanged
        Up,      // ShowUp: a newer application version
    };
    // What fills the message key's placeholders.
    enum class Fill {
        None,
        Sub,        // %1 = sub
        TextSub,    // %1 = text, %2 = sub
        CodeSub,    // %1 = code, %2 = sub
        PlayNumber, // %1 = "code-(-sub)": FFmpeg's error numbers are negative
        Text,       // no key: the caller's text as it is
    };

    struct Entry {
        Match match;
        int code;        // for Match::Code
        char const *key; // message key of this context; null for Fill::Text
        Fill fill;
        Kind kind;
        bool footer;        // direct rows: the footer shows
        int buttons;        // Button bits
        char const *link;   // link label key (generic rows)
        char const *anchor; // help anchor after "/player/help/"; %1 = sub
    };

    static constexpr int kPlayFromCode = 600;
    static constexpr int kNoticeCode = 1; // the only code with the yellow icon
    static constexpr int kIconPx = 80;
    // Where the player area is too low for the whole box, the icon gives way down to this; the
    // message never does.
    static constexpr int kSmallestIconPx = 24;

    // Every row of the catalogue, in the order they are looked up.
    static std::vector<Entry> const &Catalogue();
    // The row that shows this code (and text, for the codes without a row of their own).
    static Entry const &Find(int code, QString const &text);

    explicit MError(QWidget *parent = nullptr);

    // Shows the catalogue entry for code; sub and text fill its message. Code 0 hides the
    // overlay. retrying decides what the Retry button starts again.
    void Show(int code, int sub, QString const &text, Retrying retrying = Retrying::Content);
    // The generic form: message, help anchor, Button bits and the link button's label.
    void Show(QString const &message, QString const &anchor, int buttons, QString const &linkLabel);
    // A message that sends the learner to a newer version of the application.
    void ShowUp(QString const &message);

    // Web site host with the language path; the help pages lie under its "/player/help/".
    void SetDomain(QString const &domain) { m_domain = domain; }
    QUrl HelpUrl() const;
    QString Anchor() const { return m_anchor; }
    Retrying RetryTarget() const { return m_retrying; }
    // The code of the last failure shown.
    int Code() const { return m_code; }

    QLabel *Icon() const { return m_icon; }
    QWidget *Box() const { return m_box; }
    QLabel *Message() const { return m_message; }
    QWidget *Footer() const { return m_footer; }
    QPushButton *RedownloadButton() const { return m_redownload; }
    QPushButton *RetryButton() const { return m_retry; }
    QPushButton *ExamButton() const { return m_exam; }
    QPushButton *SupportButton() const { return m_support; }
    QPushButton *LinkButton() const { return m_link; }

public slots:
    // The link button's action: asks for the help page of the stored anchor.
    void Link();

signals:
    void RetryContent();         // start the current media item again
    void RetryCourse();          // open the course again
    void Redownload();           // delete the current item's files, then start it again
    void Exam();                 // start the prerequisite exam of the refused item
    void Support();              // open the package's support page
    void Open(QUrl const &page); // open a help or download page in the browser

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowButtons(int buttons);
    // The box grows to hold the message, the icon and the footer at the room the overlay has.
    void FitBox();
    void SetIconSize(int px);
    QString Text(Entry const &entry, int code, int sub, QString const &text) const;

    QString m_domain;
    QString m_anchor;
    Retrying m_retrying = Retrying::Content;
    int m_code = 0;
    QIcon m_iconSource;
    int m_iconPx = 0; // the size the icon label shows it at
    QWidget *m_box;
    QLabel *m_icon;
    QLabel *m_message;
    QWidget *m_footer;
    QPushButton *m_redownload;
    QPushButton *m_retry;
    QPushButton *m_exam;
    QPushButton *m_support;
    QPushButton *m_link;
};
