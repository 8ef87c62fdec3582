#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class NoteTextEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QuillPaper;
class QuillToolbar;
class Registry;
class RichTextController;

// What the note editor shows: the app bar (back, the heading, sharing, save and the menu of
// templates, exports and imports), the formatting toolbar, the paper with the title and the
// text, and the bottom bar with the word count, the save status and the save button. It only
// draws and forwards; the page decides.
class NoteEditorView final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor primary600;
        QColor primary300;
        QColor text;
        QColor border;
    };
    struct Actions {
        std::function<void()> share;
        std::function<void()> save;
        std::function<void(const QString& value)> menu;
        std::function<void(const QString& color)> paperColor;
    };

    // Takes the title field and the text into the paper.
    NoteEditorView(Registry& registry, RichTextController* controller, NoteTextEdit* editor, QLineEdit* title,
                   const QString& paperColor, const Colors& colors, Actions actions, QWidget* parent);

    void setHeading(const QString& heading);
    void setPublic(bool isPublic);
    void setSaving(bool saving);
    void setSaveStatus(const QString& status);
    void setWordCount(int words);
    void setPaperColor(const QString& color);

    QToolButton* backButton() const { return _back; }
    QLabel* appBarTitle() const { return _appBarTitle; }
    QToolButton* shareButton() const { return _share; }
    QToolButton* saveIconButton() const { return _saveIcon; }
    QToolButton* moreButton() const { return _more; }
    QMenu* menu() const { return _menu; }
    QuillToolbar* toolbar() const { return _toolbar; }
    QuillPaper* paper() const { return _paper; }
    QPushButton* saveButton() const { return _saveButton; }
    QLabel* wordCountLabel() const { return _wordLabel; }
    QLabel* saveStatusLabel() const { return _statusLabel; }

private:
    QWidget* buildAppBar();
    QWidget* buildBottomBar();

    Colors _colors;
    Actions _actions;
    QToolButton* _back = nullptr;
    QLabel* _appBarTitle = nullptr;
    QToolButton* _share = nullptr;
    QToolButton* _saveIcon = nullptr;
    QToolButton* _more = nullptr;
    QMenu* _menu = nullptr;
    QuillToolbar* _toolbar = nullptr;
    QScrollArea* _scroll = nullptr;
    QuillPaper* _paper = nullptr;
    QLabel* _wordLabel = nullptr;
    QLabel* _statusLabel = nullptr;
    QColor _statusColor;
    QPushButton* _saveButton = nullptr;
    QWidget* _savingRing = nullptr;
};
