#pragma once

#include "core/platform/url_opener.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

// The rich-text editor of a note. Pasted or dropped HTML is read through the sanitising HTML
// converter (never the toolkit's own HTML import), pictures load only from data: addresses and
// the application's own assets, and a link opens (with Ctrl held) only through the URL opener.
class NoteTextEdit final : public QTextEdit {
    Q_OBJECT

public:
    explicit NoteTextEdit(QWidget* parent = nullptr);
    // Hides QTextEdit's: the editor looks after the line directions of each document it shows.
    void setDocument(QTextDocument* document);
    void setUrlOpener(UrlOpener* opener) { _opener = opener; }

    // Inserts outside content at the cursor as the editor would paste it.
    void pasteMimeData(const QMimeData* source) { insertFromMimeData(source); }

    QVariant loadResource(int type, const QUrl& name) override;
    // Ticks or unticks the checklist item of a line (its box was clicked).
    void toggleChecklistItem(int blockNumber);
    // True once every line of the document has its layout.
    bool isLaidOut() const;
    // Hands the document shown over to the caller, who deletes it, and goes on with an empty one
    // (for freeing a long note away from the UI thread).
    QTextDocument* releaseDocument();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The line whose checklist box is at a point of the viewport, or -1.
    int checkboxAt(const QPointF& position) const;
    // Ticks the box under a left click; false when there is none.
    bool tickBoxUnder(QMouseEvent* event);
    // Each line of a note takes its direction from its first strong letter, and the text engine
    // looks for that letter again in every line below an edit: most of a keystroke near the top
    // of a long note. While a document holds no right-to-left letter every line is found left to
    // right, so the document is set to that and the search is skipped; the first right-to-left
    // letter that comes in hands the lines their own directions back.
    void holdDirections(QTextDocument* document, bool heldBefore);
    void releaseDirections(QTextDocument* edited, int from, int added);
    void startBackgroundLayout();
    void layoutSlice();
    void stopBackgroundLayout();
    void finishLayout();

    QPointer<UrlOpener> _opener;
    QMetaObject::Connection _edits;
    bool _heldLeftToRight = false;
    // The lines below the visible ones are laid out in short slices while the window is idle;
    // the text engine's own background layout takes ever larger steps, which stall typing.
    QTimer* _layoutTimer;
    QPointer<QObject> _heldLayout;
    int _laidOutTo = 0;
    // A left button went down on a box: its release belongs to that click.
    bool _boxPressed = false;
};

// The writing surface of the note editor: a card in the note's paper colour with the title
// field above the editor, at most 900 px wide and centred.
class QuillPaper final : public QWidget {
    Q_OBJECT

public:
    QuillPaper(NoteTextEdit* editor, const QColor& borderColor, QLineEdit* titleField,
               const QString& paperColor, QWidget* parent = nullptr);

    void setPaperColor(const QString& paperColor);
    QColor backgroundColor() const { return _background; }
    QWidget* card() const { return _card; }

    // "#rrggbb" as an opaque colour and "#aarrggbb" with its alpha; anything else is white. A
    // "#" with three digits is fully transparent.
    static QColor _parseColor(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _card;
    NoteTextEdit* _editor;
    QLineEdit* _title;
    QColor _border;
    QColor _background;
};
