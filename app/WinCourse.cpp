// Opening a course and reporting database failures.
#include <QSqlError>

#include "app/Configs.h"
#include "app/WDialog.h"
#include "app/Win.h"

// Opening a course comes with the course pane's controller; the list already hands the
// identifiers over.
void Win::Course(QByteArray const &lid, QByteArray const &cid) {
    if (m_courseOpen)
        return;
    m_lid = lid;
    m_cid = cid;
}

bool Win::DbError(QSqlError const &error) {
    if (error.type() == QSqlError::NoError)
        return false;
    auto *dialog = new WDialog(this);
    dialog->Button(tr("Reset APP"), [] { CONFS->Reset(); });
    dialog->Message("<div>" + tr("DB %1 Error.").arg(int(error.type())) + "</div></div>" +
                        error.driverText().toHtmlEscaped() + "</div>",
                    true);
    return true;
}
