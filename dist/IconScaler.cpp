// Scales the program's icon to one of the sizes an icon theme holds.
// Usage: tesmadil_icon_scaler IN.png OUT.png SIZE
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN.png OUT.png SIZE\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is not a number, so the check below refuses it along with
    // negative sizes.
    const int size = std::atoi(argv[3]);
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull() || size <= 0) {
        std::fprintf(stderr, "%s: cannot read %s or bad size %s\n", argv[0], argv[1], argv[3]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The output's folder is made first, so a path into a theme folder that does not yet exist can
    // still be saved.
    QDir().mkpath(QFileInfo(out).absolutePath());
    // KeepAspectRatio fits a non-square icon inside SIZE by SIZE: 512×256 at 48 gives 48×24.
    const QImage scaled = icon.convertToFormat(QImage::Format_ARGB32)
                              .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(out, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
