#include "ui/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

#ifndef TESMADIL_HOME_HOST
#error "TESMADIL_HOME_HOST names the host of the maker's pages; the build sets it"
#endif

bool DesktopUrlOpener::openUrl(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

QString homePageAddress() {
    return QStringLiteral("http://" TESMADIL_HOME_HOST "/?Tesmadil=Tesmadil");
}

QString donationPageAddress() {
    return QStringLiteral("http://" TESMADIL_HOME_HOST
                          "/pellumoindex/onlinepay.asp?Tesmadil=Tesmadil");
}
