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

    QToolButton* backButton() const { return m_back; }
    QLabel* appBarTitle() const { return m_appBarTitle; }
    QToolButton* shareButton() const { return m_share; }
    QToolButton* saveIconButton() const { return m_saveIcon; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* menu() const { return m_menu; }
    QuillToolbar* toolbar() const { return m_toolbar; }
    QuillPaper* paper() const { return m_paper; }
    QPushButton* saveButton() const { return m_saveButton; }
    QLabel* wordCountLabel() const { return m_wordLabel; }
    QLabel* saveStatusLabel() const { return m_statusLabel; }

private:
    QWidget* buildAppBar();
    QWidget* buildBottomBar();

    Colors m_colors;
    Actions m_actions;
    QToolButton* m_back = nullptr;
    QLabel* m_appBarTitle = nullptr;
    QToolButton* m_share = nullptr;
    QToolButton* m_saveIcon = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
    QuillToolbar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QuillPaper* m_paper = nullptr;
    QLabel* m_wordLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QColor m_statusColor;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_savingRing = nullptr;
};
