#include "library/MText.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScroller>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include "core/CourseFolder.h"
#include "library/WText.h"
#include "player/WHead.h"

namespace {
constexpr qreal kPictureTopMargin = 5;
constexpr qreal kPictureBottomMargin = 10;

QTextBlockFormat NormalFormat() {
    QTextBlockFormat format;
    format.setLineHeight(MText::kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
    return format;
}

// Loads what a shown document names only from the picture folder. Qt's own document reads any
// local file or "data:" address when the viewer's loader gives nothing, and its picture handler
// then opens the named file itself: a picture that is refused or missing is therefore an empty
// one, which shows nothing, rather than no answer.
class Document : public QTextDocument {
public:
    Document(QDir const *folder, QObject *parent) : QTextDocument(parent), m_folder(folder) {}

protected:
    QVariant loadResource(int type, QUrl const &name) override {
        QVariant const data = MText::Load(*m_folder, name);
        if (data.isValid() || type != QTextDocument::ImageResource)
            return data;
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }

private:
    QDir const *m_folder;
};

QTextBlockFormat CentredFormat() {
    QTextBlockFormat format;
    format.setTopMargin(kPictureTopMargin);
    format.setBottomMargin(kPictureBottomMargin);
    format.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return format;
}
} // namespace

MText::MText(QWidget *parent) : QTextBrowser(parent) {
    setDocument(new Document(&m_folder, this));
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    // Actions with no actions: right-clicking opens no menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setOpenExternalLinks(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScrollerProperties properties = QScroller::scroller(viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    QScroller::scroller(viewport())->setScrollerProperties(properties);
    document()->setDefaultStyleSheet(QStringLiteral("pre {white-space: normal}"));
    document()->setDocumentMargin(kDocumentMargin);
    // The player area's top bar floats over this screen: the text starts below it.
    setViewportMargins(0, WHead::kHeightPx, 0, 0);
}

void MText::wheelEvent(QWheelEvent *event) {
    QTextBrowser::wheelEvent(event);
    event->accept();
}

QString MText::Rewrite(QString const &body) {
    static QRegularExpression const br(QStringLiteral("<br/?>\\s*<(pre|img)"));
    return QString(body).replace(br, QStringLiteral("<\\1"));
}

QString MText::PicturePath(QDir const &folder, QUrl const &name) {
    if (!name.scheme().isEmpty() && !name.isLocalFile())
        return QString();
    QString file = name.isLocalFile() ? name.toLocalFile() : name.path();
    QString const base = folder.absolutePath() + QLatin1Char('/');
    if (file.startsWith(base))
        file = file.mid(base.size());
    return CourseFolder::IsSafePictureName(file) ? base + file : QString();
}

QVariant MText::Load(QDir const &folder, QUrl const &name) {
    QString const path = PicturePath(folder, name);
    if (path.isEmpty())
        return QVariant();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    return file.readAll();
}

// Links followed inside the viewer load through here.
QVariant MText::loadResource(int, QUrl const &name) {
    return Load(m_folder, name);
}

void MText::Show(QString const &name, QString const &body, QDir const &pictures) {
    m_folder = pictures;
    // The name as written: lower-cased it reads as a typo.
    setHtml(QStringLiteral("<h2 style='text-align: center;'>") + name.toHtmlEscaped() +
            QStringLiteral("</h2>") + Rewrite(body));
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(NormalFormat());
    Paragraphs();
    show();
    resizeEvent(nullptr);
}

void MText::Show(WText const *text) {
    Show(text->Name(), text->Body(), text->DataDir());
}

QList<MText::Picture> MText::Pictures() const {
    QList<Picture> pictures;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment const fragment = it.fragment();
            QTextCharFormat const format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            for (int i = 0; i < fragment.length(); ++i)
                pictures.append({fragment.position() + i, format.toImageFormat()});
        }
    return pictures;
}

// Each run of adjacent pictures gets one centred paragraph; the text after it continues in a
// normal one. Every inserted block moves what follows by one character.
void MText::Paragraphs() {
    QList<Picture> const pictures = Pictures();
    QTextCursor cursor(document());
    int shift = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        cursor.setPosition(pictures[i].position + shift);
        cursor.insertBlock(CentredFormat());
        ++shift;
        while (i + 1 < pictures.size() && pictures[i + 1].position == pictures[i].position + 1)
            ++i;
        cursor.setPosition(pictures[i].position + shift + 1);
        cursor.insertBlock(NormalFormat());
        ++shift;
    }
}

void MText::resizeEvent(QResizeEvent *event) {
    int const available = qMax(1, width() - kSideRoomPx);
    QTextCursor cursor(document());
    for (Picture picture : Pictures()) {
        QTextImageFormat &format = picture.format;
        int natural = format.intProperty(kNaturalWidth);
        if (natural == 0) {
            QString const path = PicturePath(m_folder, QUrl(format.name()));
            QSize const size = path.isEmpty() ? QSize() : QImageReader(path).size();
            natural = size.isValid() ? size.width() : -1;
            format.setProperty(kNaturalWidth, natural);
        }
        format.setQuality(kPictureQuality);
        // An unreadable picture keeps the size of its placeholder.
        if (natural > 0)
            format.setWidth(qMin(natural, available));
        else
            format.clearProperty(QTextFormat::ImageWidth);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    if (event)
        QTextBrowser::resizeEvent(event);
}

#include "moc_MText.cpp"
