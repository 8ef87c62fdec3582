#pragma once

#include <QAbstractFileIconProvider>
#include <QMimeDatabase>

// Names and icons for the file lists of the application's file dialogs, taken from names and
// extensions alone. Qt's own provider reads the first bytes of every listed file to name its
// type; opening and closing the store's database files that way drops the locks SQLite holds on
// them, so no dialog may ever read a file it merely lists.
class NameOnlyFileIconProvider final : public QAbstractFileIconProvider {
public:
    NameOnlyFileIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeType mimeTypeByName(const QFileInfo& info) const;

    QMimeDatabase _mimeTypes;
};
