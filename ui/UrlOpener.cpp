/*
 * Opens a web address with the desktop's default handler through Qt.
 */
#include "ui/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopUrlOpener::openUrl(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}
