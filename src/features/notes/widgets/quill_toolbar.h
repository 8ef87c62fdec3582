#pragma once

#include <QColor>
#include <QDialog>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QSlider;
class QStackedWidget;
class ProColorPicker;
class Registry;
class RichTextController;

// An inline or block style that is on or off (bold, italic, underline, strike, code block,
// quote): white while the selection has it, grey otherwise. A tap applies it; it never removes
// it.
class StyleButton final : public QToolButton {
    Q_OBJECT

public:
    StyleButton(RichTextController* controller, const QString& attribute, const QString& glyph,
                const QString& accessibleName, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }
    QString attribute() const { return m_attribute; }

private:
    void refresh();

    QPointer<RichTextController> m_controller;
    QString m_attribute;
    bool m_active = false;
};

// A list kind ("ordered", "bullet", "unchecked"): white while the selection's line is in any
// list.
class ListButton final : public QToolButton {
    Q_OBJECT

public:
    ListButton(RichTextController* controller, const QString& kind, const QString& glyph,
               const QString& accessibleName, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }

private:
    void refresh();

    QPointer<RichTextController> m_controller;
    QString m_kind;
    bool m_active = false;
};

// An alignment ("left", "center", "right", "justify") or, with `isDirection`, a writing
// direction ("ltr", "rtl") drawn with its SVG icon. The alignment buttons are all highlighted
// while the line has any alignment; a direction button only while the line has its direction.
class AlignButton final : public QToolButton {
    Q_OBJECT

public:
    AlignButton(Registry& registry, RichTextController* controller, const QString& key, const QString& value,
                const QString& iconName, const QString& iconStyle, const QString& accessibleName,
                QWidget* parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<RichTextController> m_controller;
    QString m_key;
    QString m_value;
    bool m_highlighted = false;
};

// Nine colour dots in a box; a tap applies "color" (or "background") with the dot's colour.
class ColorToolbarSwatch final : public QWidget {
    Q_OBJECT

public:
    ColorToolbarSwatch(RichTextController* controller, bool isBackground, const QColor& boxColor,
                       QWidget* parent = nullptr);
    static const QList<QColor>& dotColors();
    QList<QToolButton*> dots() const { return m_dots; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_box;
    QList<QToolButton*> m_dots;
};

// The font family chooser: its own choice (not the selection's font) is what it shows.
class FontFamilyDropdown final : public QWidget {
    Q_OBJECT

public:
    FontFamilyDropdown(RichTextController* controller, const QColor& accent, const QColor& text,
                       QWidget* parent = nullptr);
    static const QStringList& families();
    QString selectedFont() const { return _selectedFont; }
    QComboBox* comboBox() const { return m_combo; }
    void choose(const QString& family);

private:
    QPointer<RichTextController> m_controller;
    QString _selectedFont = QStringLiteral("Roboto");
    QComboBox* m_combo;
};

// The size dialog: a slider from 8 to 72 and a field for a custom size.
class FontSizeDialog final : public QDialog {
    Q_OBJECT

public:
    FontSizeDialog(double size, QWidget* parent = nullptr);
    double pendingSize() const { return m_pending; }
    QSlider* slider() const { return m_slider; }
    QLineEdit* field() const { return m_field; }
    QPushButton* applyButton() const { return m_apply; }

private:
    double m_pending;
    QSlider* m_slider;
    QLineEdit* m_field;
    QPushButton* m_apply;
};

// Shows the last applied size; a tap opens the size dialog, whose Apply applies "size".
class FontSizeButton final : public QPushButton {
    Q_OBJECT

public:
    FontSizeButton(RichTextController* controller, const QColor& accent, const QColor& text,
                   QWidget* parent = nullptr);
    double fontSize() const { return _fontSize; }
    // Applies the size as the dialog's Apply does.
    void applySize(double size);
    // The dialog on screen, for tests; null when none is open.
    FontSizeDialog* openDialog() const { return m_dialog; }
    void setDialogRunner(std::function<int(QDialog*)> run) { m_run = std::move(run); }

private:
    void showDialog();

    QPointer<RichTextController> m_controller;
    double _fontSize = 16;
    QPointer<FontSizeDialog> m_dialog;
    std::function<int(QDialog*)> m_run;
};

// The formatting bar of the note editor: four tabs (Font, Colour, Align, List) of controls that
// format the editor's selection, and the paper colour of the note.
class QuillToolbar final : public QWidget {
    Q_OBJECT

public:
    using PaperColorChanged = std::function<void(const QString&)>;

    QuillToolbar(Registry& registry, RichTextController* controller, const QColor& backgroundColor,
                 const QColor& accentColor, const QColor& textColor, const QString& paperColor,
                 PaperColorChanged onPaperColorChanged, QWidget* parent = nullptr);

    int selectedTab() const { return _selectedTab; }
    void selectTab(int index);
    void setPaperColor(const QString& paperColor);
    QString paperColor() const { return m_paperColor; }

    QList<QPushButton*> tabButtons() const { return m_tabButtons; }
    QWidget* tabContent(int index) const;
    FontFamilyDropdown* fontFamily() const { return m_fontFamily; }
    FontSizeButton* fontSize() const { return m_fontSize; }
    QList<QToolButton*> paperPresets() const { return m_paperPresets; }
    ProColorPicker* paperPicker() const { return m_paperPicker; }
    QToolButton* linkButton() const { return m_link; }
    QToolButton* clearButton() const { return m_clear; }

    static const QStringList& paperPresetColors();

    // Link dialog: shows the selection's link and applies (or, emptied, removes) it.
    void _showLinkDialog();
    // The link dialog's Save: trimmed; "https://" in front unless it starts with "http"; empty
    // removes the link.
    static void applyLink(RichTextController* controller, const QString& text);
    // Removes bold, italic, underline, strike, colour, background, link and code from a
    // selection that is not collapsed.
    static void _clearFormatting(RichTextController* controller);
    // "#rrggbb"/"#aarrggbb" (the "#" optional); white for anything else.
    static QColor _parseHex(const QString& text);
    // "#" and red, green, blue in two lower-case digits each; alpha dropped.
    static QString _colorToHexOpaque(const QColor& color);

private:
    QWidget* _buildFontTab();
    QWidget* _buildColourTab(const QColor& pickerStart);
    QWidget* _buildAlignTab();
    QWidget* _buildListTab();
    QWidget* _buildHeaderButtons();
    QWidget* _wrapSection(const QList<QWidget*>& controls);
    QToolButton* plainButton(const QString& glyph, const QString& tooltip);
    void refreshTabs();
    void refreshPaperPresets();

    Registry& m_registry;
    QPointer<RichTextController> m_controller;
    QColor m_background;
    QColor m_accent;
    QColor m_text;
    QString m_paperColor;
    PaperColorChanged m_onPaperColorChanged;
    int _selectedTab = 0;

    QList<QPushButton*> m_tabButtons;
    QStackedWidget* m_tabs = nullptr;
    FontFamilyDropdown* m_fontFamily = nullptr;
    FontSizeButton* m_fontSize = nullptr;
    QList<QToolButton*> m_paperPresets;
    ProColorPicker* m_paperPicker = nullptr;
    QToolButton* m_link = nullptr;
    QToolButton* m_clear = nullptr;
};
