#include "features/workspaces/screens/workspace_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "shared/widgets/settings_ui.h"
#include "features/workspaces/models/workspace_choices.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    return label;
}
} // namespace

WorkspaceAddEditPage::WorkspaceAddEditPage(Registry& registry, std::optional<QString> workspaceId,
                                           QWidget* parent)
    : EditorPage(registry, QStringLiteral("WorkspaceAddEditPage"), t().workspaceNotFound(), parent)
    , m_workspaceId(std::move(workspaceId))
    , m_icon(WorkspaceChoices::defaultIcon)
    , m_color(QColor::fromRgba(kWorkspaceFallbackColor))
    , m_form(new QWidget(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 12, 0);
    auto* back = new RoundBackButton(m_form);
    back->setObjectName(QStringLiteral("back"));
    useAsBackButton(back);
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(buildForm(), 1);
}

WorkspaceAddEditPage::Mode WorkspaceAddEditPage::mode() const {
    return isLoading() ? Mode::Loading : m_notFound ? Mode::NotFound : Mode::Form;
}

QString WorkspaceAddEditPage::pageTitle() const {
    return m_workspaceId ? QStringLiteral("Edit Workspace") : QStringLiteral("New Workspace");
}

QWidget* WorkspaceAddEditPage::buildForm() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor text =
        palette.color(QStringLiteral("color-text-primary"), this->palette().color(QPalette::WindowText));
    const QColor field = withOpacity(text, 0.06);

    auto* scroll = new QScrollArea(m_form);
    scroll->setObjectName(QStringLiteral("workspaceForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 12, 24, 96);
    column->setSpacing(14);

    m_name = new ThemedTextField(t().name(), field, withOpacity(text, 0.1), text, std::nullopt, 1, false,
                                 nullptr, content);
    m_name->setObjectName(QStringLiteral("nameField"));
    column->addWidget(m_name);
    m_description = new ThemedTextField(t().description(), field, withOpacity(text, 0.1), text, std::nullopt,
                                        3, false, nullptr, content);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    column->addWidget(m_description);

    column->addWidget(heading(QStringLiteral("Choose Icon"), content));
    auto* icons = new QWidget(content);
    auto* iconFlow = new FlowLayout(icons, 8, false);
    for (const QString& icon : WorkspaceChoices::icons()) {
        auto* tile = new QToolButton(icons);
        tile->setObjectName(QStringLiteral("iconTile"));
        tile->setText(icon);
        tile->setCheckable(true);
        tile->setFixedSize(44, 44);
        tile->setCursor(Qt::PointingHandCursor);
        QFont f = tile->font();
        f.setPointSizeF(f.pointSizeF() * 1.5);
        tile->setFont(f);
        tile->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #D0D0D0; border-radius: 10px; "
                                           "background: transparent; }"
                                           "QToolButton:checked { border: 2px solid %1; background: %2; }")
                                .arg(cssColor(primary), cssColor(withOpacity(primary, 0.35))));
        connect(tile, &QToolButton::clicked, this, [this, icon] { chooseIcon(icon); });
        iconFlow->addWidget(tile);
        m_iconTiles << tile;
    }
    column->addWidget(icons);

    column->addWidget(heading(QStringLiteral("Choose Color"), content));
    auto* swatches = new QWidget(content);
    auto* swatchFlow = new FlowLayout(swatches, 8, false);
    for (const QColor& color : WorkspaceChoices::colors()) {
        auto* dot = new PresetDot(color, Qt::white, swatches);
        dot->setObjectName(QStringLiteral("colorSwatch"));
        dot->setCursor(Qt::PointingHandCursor);
        connect(dot, &QAbstractButton::clicked, this, [this, color] { chooseColor(color); });
        swatchFlow->addWidget(dot);
        m_swatches << dot;
    }
    m_custom = new ProColorPicker(
        m_registry, m_color, [this](const QColor& c) { chooseColor(c); }, 36, swatches);
    m_custom->setObjectName(QStringLiteral("customColor"));
    swatchFlow->addWidget(m_custom);
    column->addWidget(swatches);

    auto* pinRow = new QHBoxLayout;
    auto* pinText = new QVBoxLayout;
    m_pinTitle = new QLabel(QStringLiteral("Pin workspace"), content);
    pinText->addWidget(m_pinTitle);
    auto* pinHint = new QLabel(QStringLiteral("Pinned workspaces appear at the top of the list"), content);
    pinHint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withOpacity(text, 0.6))));
    pinText->addWidget(pinHint);
    pinRow->addLayout(pinText, 1);
    auto* pin = new ToggleSwitch(QString(), content);
    pin->setTrackColors(primary, withOpacity(text, 0.35));
    m_pin = pin;
    m_pin->setObjectName(QStringLiteral("pinSwitch"));
    m_pin->setAccessibleName(QStringLiteral("Pin workspace"));
    connect(m_pin, &QCheckBox::toggled, this, [this](bool on) {
        QFont f = m_pinTitle->font();
        f.setBold(on);
        m_pinTitle->setFont(f);
    });
    pinRow->addWidget(m_pin);
    column->addLayout(pinRow);

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    m_saveProgress = new QProgressBar(content);
    m_saveProgress->setRange(0, 0);
    m_saveProgress->setTextVisible(false);
    m_saveProgress->setFixedSize(48, 6);
    m_saveProgress->hide();
    saveRow->addWidget(m_saveProgress);
    m_save = new QPushButton(content);
    bindSaveShortcut(m_save);
    m_save->setObjectName(QStringLiteral("saveWorkspace"));
    m_save->setMinimumSize(160, 44);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setDefault(true);
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 22px; "
                       "font-weight: 600; padding: 0 24px; } QPushButton:disabled { background: %2; }")
            .arg(cssColor(primary), cssColor(withOpacity(primary, 0.5))));
    connect(m_save, &QPushButton::clicked, this, &WorkspaceAddEditPage::save);
    saveRow->addWidget(m_save);
    column->addLayout(saveRow);
    column->addStretch(1);
    scroll->setWidget(content);

    refreshChoices();
    refreshSaveButton();
    return scroll;
}

void WorkspaceAddEditPage::firstFrameShown() {
    if (!m_workspaceId) {
        m_initial = current();
        showForm();
        return;
    }
    spawn(
        [](QPointer<WorkspaceAddEditPage> self, WorkspaceNotifier* workspaces, UserActivityLogger* log,
           QString id) -> QCoro::Task<> {
            std::optional<WorkspaceModel> found;
            try {
                found = co_await workspaces->fetchWorkspace(id);
            } catch (const std::exception& e) {
                spawn(log->logError(
                    QStringLiteral("Workspace load failed: ") + QString::fromUtf8(e.what()), std::nullopt,
                    QStringLiteral("WorkspaceAddEditPage")));
            }
            if (!self)
                co_return;
            if (!found) {
                self->showNotFound();
                self->finishLoading();
                co_return;
            }
            self->fill(*found);
            self->showForm();
        }(QPointer<WorkspaceAddEditPage>(this), m_registry.read(workspaceListProvider),
                        m_registry.read(activityLoggerProvider), *m_workspaceId),
        QStringLiteral("WorkspaceAddEditPage.load"));
}

void WorkspaceAddEditPage::fill(const WorkspaceModel& workspace) {
    m_editing = workspace;
    m_name->setText(workspace.name);
    m_description->setText(workspace.description.value_or(QString()));
    m_icon = workspace.icon.isEmpty() ? WorkspaceChoices::defaultIcon : workspace.icon;
    m_color = workspaceColorOf(workspace.color);
    m_pin->setChecked(workspace.isPinned);
    m_custom->setColor(m_color);
    refreshChoices();
    refreshSaveButton();
    m_initial = current();
}

void WorkspaceAddEditPage::showForm() {
    showView(m_form);
    m_name->setFocus();
    finishLoading();
}

void WorkspaceAddEditPage::chooseIcon(const QString& icon) {
    m_icon = icon;
    refreshChoices();
}

void WorkspaceAddEditPage::chooseColor(const QColor& color) {
    m_color = color;
    m_custom->setColor(color);
    refreshChoices();
}

void WorkspaceAddEditPage::refreshChoices() {
    for (QAbstractButton* tile : std::as_const(m_iconTiles))
        tile->setChecked(tile->text() == m_icon);
    for (QAbstractButton* swatch : std::as_const(m_swatches)) {
        auto* dot = static_cast<PresetDot*>(swatch);
        dot->setSelected(dot->color().rgb() == m_color.rgb() && m_color.alpha() == 255);
    }
}

void WorkspaceAddEditPage::refreshSaveButton() {
    m_save->setText(QStringLiteral("💾  ") + (m_editing ? t().update() : t().create()));
    m_save->setEnabled(!m_saving);
    m_saveProgress->setVisible(m_saving);
}

WorkspaceAddEditPage::Values WorkspaceAddEditPage::current() const {
    return {m_name->text(), m_description->text(), m_icon, m_color, m_pin->isChecked()};
}

bool WorkspaceAddEditPage::hasUnsavedChanges() const {
    return !m_loading && !m_notFound && !m_saving && current() != m_initial;
}

void WorkspaceAddEditPage::save() {
    if (!canSave())
        return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        SnackBar::show(this, t().enterWorkspaceName(), EditorSupport::noticeColor,
                       EditorSupport::messageDurationMs);
        return;
    }
    const QString color = ColorToHex::toHex(m_color);
    const QString description = m_description->text().trimmed();
    beginSave();
    spawn(
        [](QPointer<WorkspaceAddEditPage> self, WorkspaceNotifier* workspaces, std::optional<QString> editing, QString name, QString color, QString description, QString icon,
           bool pinned) -> QCoro::Task<> {
            try {
                if (editing)
                    co_await workspaces->updateWorkspace(*editing, name, color, description, icon, pinned);
                else
                    co_await workspaces->createWorkspace(name, color, description, icon, pinned);
            } catch (const std::exception& e) {
                if (self)
                    self->saveFailed(e);
                co_return;
            }
            if (self)
                self->saveSucceeded();
        }(QPointer<WorkspaceAddEditPage>(this), m_registry.read(workspaceListProvider),
                        m_editing ? std::optional<QString>(m_editing->id) : std::nullopt, name, color,
                        description, m_icon, m_pin->isChecked()),
        QStringLiteral("WorkspaceAddEditPage.save"));
}

void WorkspaceAddEditPage::reportSaveFailure(const std::exception& error) {
    const QString message = QString::fromUtf8(error.what());
    spawn(m_registry.read(activityLoggerProvider)->logError(QStringLiteral("Workspace save failed: ") + message,
                                                  std::nullopt, QStringLiteral("WorkspaceAddEditPage")));
    SnackBar::show(this, t().error() + QStringLiteral(": ") + message, EditorSupport::errorColor,
                   EditorSupport::messageDurationMs);
}
