#pragma once

#include <QString>

// Hands a web address to the system, behind an interface so that tests see the address.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QString& address) = 0;
};

// The user's default browser. Whether one opens is not examined.
class DesktopUrlOpener : public UrlOpener {
  public:
    void openUrl(const QString& address) override;
};

// The maker's pages. The host is set when the program is built.
QString homePageAddress();
QString donationPageAddress();
