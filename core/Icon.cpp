/*
 * Renders the small SVG pictures into a shared table once, so that rows can look a pixmap up by
 * its key.
 */
#include "core/Icon.h"

#include <QIcon>
#include <QTransform>

QHash<QString, QPixmap> Icon::Icons;

namespace {
constexpr int kKindPx = 13;
constexpr int kArrowPx = 15;

QPixmap Pixmap(QString const &name, int size) {
    return QIcon(QStringLiteral(":/img/%1.svg").arg(name))
        .pixmap(size, size, QIcon::Normal, QIcon::Off);
}
} // namespace

void Icon::Fill() {
    for (char const *kind : {"vid", "aud", "exm", "txt", "dls"})
        Icons.insert(QLatin1String(kind), Pixmap(QLatin1String(kind), kKindPx));
    Icons.insert(QStringLiteral("uw"), Pixmap(QStringLiteral("arrow"), kArrowPx));
    Icons.insert(QStringLiteral("ub"), Pixmap(QStringLiteral("arrow_b"), kArrowPx));
    // The down arrows are the up arrows turned by half, so "uw" and "ub" must already be in the
    // table: value() gives a null pixmap for a missing key.
    QTransform const turn = QTransform().rotate(180);
    Icons.insert(QStringLiteral("dw"),
                 Icons.value(QStringLiteral("uw")).transformed(turn, Qt::FastTransformation));
    Icons.insert(QStringLiteral("db"),
                 Icons.value(QStringLiteral("ub")).transformed(turn, Qt::FastTransformation));
}
