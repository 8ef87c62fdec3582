/*
 * Picks icons and type texts for listed files from what the file system says of the entry and from
 * its name. Both lookups by file test for a root, then for a folder, and only then match the
 * extension through mimeTypeByName, so that match serves plain entries alone. The icons of fixed
 * kinds come from the application's style, which also supplies the last fallback for files.
 */
#include "core/platform/ui/name_only_file_icon_provider.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

NameOnlyFileIconProvider::NameOnlyFileIconProvider() {
    // Folders may name a custom icon in a file inside them; that file is not read either.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyFileIconProvider::icon(IconType type) const {
    // Preset so that a value outside the cases still gets the plain file icon.
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    switch (type) {
    case Computer:
        pixmap = QStyle::SP_ComputerIcon;
        break;
    case Desktop:
        pixmap = QStyle::SP_DesktopIcon;
        break;
    case Trashcan:
        pixmap = QStyle::SP_TrashIcon;
        break;
    case Network:
        pixmap = QStyle::SP_DriveNetIcon;
        break;
    case Drive:
        pixmap = QStyle::SP_DriveHDIcon;
        break;
    case Folder:
        pixmap = QStyle::SP_DirIcon;
        break;
    case File:
        pixmap = QStyle::SP_FileIcon;
        break;
    }
    return QApplication::style()->standardIcon(pixmap);
}

QMimeType NameOnlyFileIconProvider::mimeTypeByName(const QFileInfo& info) const {
    // By name only: the file-name overload without content matching never opens the file.
    return _mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon NameOnlyFileIconProvider::icon(const QFileInfo& info) const {
    // Before isDir(), since a root is a directory too and would otherwise show the folder icon.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType mime = mimeTypeByName(info);
    const QIcon file = icon(File);
    if (mime.isDefault())
        return file;
    // The fallbacks nest: for "notes.txt" the theme is asked for text-plain, then for
    // text-x-generic, and the style's file icon is last.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), file));
}

QString NameOnlyFileIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QAbstractFileIconProvider::type(info);
    if (info.isDir())
        return QAbstractFileIconProvider::type(info);
    const QMimeType mime = mimeTypeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
