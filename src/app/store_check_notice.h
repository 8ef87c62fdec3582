#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppDatabase;
class QPushButton;
class Registry;

// While the store reads a large file through to make sure it is whole (see
// AppDatabase::integrityCheckStarted), covers `window` with "Checking your data…" and how far
// the check is, beneath the title bar: the window can still be moved, minimised and closed.
// Closing it ends the check (see AppDatabase::abandonOpening).
// When the check finds only damaged indexes, covers it with the offer to rebuild them (see
// AppDatabase::offerIndexRebuild) until the rebuild has ended or the user leaves the file as it is.
void showStoreCheckProgress(AppDatabase* store, QPointer<QWidget> window, Registry& registry);

// Covers `window` with `content` beneath the title bar, following its size, until the cover
// (returned) is deleted. Children added to the window later stay beneath it.
QWidget* coverWindow(QWidget* window, QWidget* content, Registry& registry);
// A centred column for the store's notices, named `name`: a heading, its text (selectable, so a
// path can be copied), then `buttons` side by side.
QWidget* storeNoticeView(const QString& name, const QString& heading, const QString& text,
                         const QList<QPushButton*>& buttons = {});
