/*
 * Replaces link opening, the clipboard, file dialogs and window control with objects that live in
 * memory, so the desktop is left untouched. The file dialogs are coroutines that finish without
 * waiting: the answer is taken during the call, so a test queues it beforehand. Window calls are
 * logged as text in the order they came, and maximizing and restoring also change the state
 * reported back.
 */
#pragma once

#include "core/platform/clipboard.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/url_opener.h"
#include "core/platform/window_control.h"

#include <QList>
#include <QQueue>
#include <QUrl>

// Test doubles of the platform services: they record what the application asked for and answer
// from what the test queued.

class FakeUrlOpener final : public UrlOpener {
    Q_OBJECT

public:
    using UrlOpener::UrlOpener;
    QList<QUrl> opened;

protected:
    // Reports success for whatever URL arrives here, so a test checks `opened` rather than the
    // result.
    bool openAllowed(const QUrl& url) override {
        opened << url;
        return true;
    }
};

class FakeClipboard final : public Clipboard {
    Q_OBJECT

public:
    using Clipboard::Clipboard;
    void setText(const QString& text) override { _text = text; }
    QString text() const override { return _text; }

private:
    QString _text;
};

class FakeFileDialogs final : public FileDialogs {
    Q_OBJECT

public:
    using FileDialogs::FileDialogs;

    // Answers in order; an empty queue answers "cancelled".
    QQueue<std::optional<QString>> answers;
    // `kind` is "open", "save" or "directory"; a field that the dialog does not take stays empty.
    struct Request {
        QString kind, title, directory, proposedName;
        QStringList extensions;
    };
    QList<Request> requests;

    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override {
        // Logged before the answer is taken, so a cancelled dialog is recorded too.
        requests.append({QStringLiteral("open"), title, {}, {}, extensions});
        co_return next();
    }
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString directory, QString proposedName,
                                                 QStringList extensions) override {
        requests.append({QStringLiteral("save"), title, directory, proposedName, extensions});
        co_return next();
    }
    QCoro::Task<std::optional<QString>> chooseDirectory(QString title, QString directory) override {
        requests.append({QStringLiteral("directory"), title, directory, {}, {}});
        co_return next();
    }

private:
    // With one path queued, the first dialog gets that path and the second is cancelled.
    std::optional<QString> next() { return answers.isEmpty() ? std::nullopt : answers.dequeue(); }
};

class FakeWindowControl final : public WindowControl {
public:
    QStringList calls;
    bool maximized = false;
    // No method here changes this; the test sets it.
    bool fullScreen = false;

    void minimize() override { calls << QStringLiteral("minimize"); }
    void maximize() override {
        calls << QStringLiteral("maximize");
        maximized = true;
    }
    void restore() override {
        calls << QStringLiteral("restore");
        maximized = false;
    }
    bool isMaximized() const override { return maximized; }
    bool isFullScreen() const override { return fullScreen; }
    void close() override { calls << QStringLiteral("close"); }
    void startDragging() override { calls << QStringLiteral("drag"); }
    void startResizing(Qt::Edges edges) override {
        // The edges are logged as their flag value: top (1) with left (2) gives "resize 3".
        calls << QStringLiteral("resize %1").arg(int(edges));
        resizedFrom = edges;
    }
    Qt::Edges resizedFrom;
};
