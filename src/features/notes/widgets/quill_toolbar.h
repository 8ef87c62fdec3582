#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class FontFamilyDropdown;
class FontSizeButton;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ProColorPicker;
class Registry;
class RichTextController;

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
    QString paperColor() const { return _paperColor; }

    QList<QPushButton*> tabButtons() const { return _tabButtons; }
    QWidget* tabContent(int index) const;
    FontFamilyDropdown* fontFamily() const { return _fontFamily; }
    FontSizeButton* fontSize() const { return _fontSize; }
    QList<QToolButton*> paperPresets() const { return _paperPresets; }
    ProColorPicker* paperPicker() const { return _paperPicker; }
    QToolButton* linkButton() const { return _link; }
    QToolButton* clearButton() const { return _clear; }

    static const QStringList& paperPresetColors();

    // Link dialog: shows the selection's link and applies (or, emptied, removes) it once saved;
    // the call returns while it is open.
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
    QCoro::Task<> applyLinkOnceAnswered();
    QWidget* _buildFontTab();
    QWidget* _buildColourTab(const QColor& pickerStart);
    QWidget* _buildAlignTab();
    QWidget* _buildListTab();
    QWidget* _buildHeaderButtons();
    QWidget* _wrapSection(const QList<QWidget*>& controls);
    QToolButton* plainButton(const QString& glyph, const QString& tooltip);
    void refreshTabs();
    void refreshPaperPresets();

    Registry& _registry;
    QPointer<RichTextController> _controller;
    QColor _background;
    QColor _accent;
    QColor _text;
    QColor _textOnAccent;
    QString _paperColor;
    PaperColorChanged _onPaperColorChanged;
    int _selectedTab = 0;

    QList<QPushButton*> _tabButtons;
    QStackedWidget* _tabs = nullptr;
    QList<QWidget*> _tabPages;
    FontFamilyDropdown* _fontFamily = nullptr;
    FontSizeButton* _fontSize = nullptr;
    QList<QToolButton*> _paperPresets;
    ProColorPicker* _paperPicker = nullptr;
    QToolButton* _link = nullptr;
    QToolButton* _clear = nullptr;
};
