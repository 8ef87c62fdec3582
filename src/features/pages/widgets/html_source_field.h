#pragma once

#include <QColor>
#include <QFrame>

class QTextEdit;

// The page editor's HTML source: a monospace field with a gutter of line numbers on its left.
// Both scroll on their own; a synchroniser keeps them at the same offset, the field leading.
class HtmlSourceField final : public QFrame {
    Q_OBJECT

public:
    struct Colors {
        QColor text = Qt::white;
        QColor border = QColor(128, 128, 128, 77);
        QColor fill; // the field's tint, drawn at 8% opacity
    };

    explicit HtmlSourceField(const Colors& colors, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Replaces the whole text as one step of the field's history, so Ctrl+Z brings the old
    // text back.
    void replaceText(const QString& text);
    QTextEdit* editor() const { return _field; }
    QTextEdit* gutter() const { return _gutter; }

    // The numbers the gutter shows (1..N) and its width.
    int lineNumberCount() const { return _shownLines; }
    int gutterWidth() const;

    void _syncScroll();
    qreal _lastEditorOffset = 0;
    qreal _lastGutterOffset = 0;

Q_SIGNALS:
    void textChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _buildLineNumbers();

    QTextEdit* _gutter;
    QTextEdit* _field;
    int _shownLines = 0;
};
