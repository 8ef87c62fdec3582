#include "features/workspaces/screens/workspace_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/widgets/page_title.h"
#include "features/settings/widgets/settings_ui.h"
#include "features/workspaces/models/workspace_choices.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/flow_layout.h"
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
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kError(0xD3, 0x2F, 0x2F);
const QColor kNotice(0xEF, 0x6C, 0x00);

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
    : QWidget(parent)
    , m_registry(registry)
    , m_workspaceId(std::move(workspaceId))
    , m_icon(WorkspaceChoices::defaultIcon)
    , m_color(QColor::fromRgba(kWorkspaceFallbackColor))
    , m_modes(new QStackedWidget(this))
    , m_loading(new QWidget(m_modes))
    , m_notFound(new QWidget(m_modes))
    , m_form(nullptr) {
    setObjectName(QStringLiteral("WorkspaceAddEditPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 12, 0);
    auto* back = new RoundBackButton(this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &WorkspaceAddEditPage::close);
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(m_modes, 1);

    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    auto* progress = new QProgressBar(m_loading);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(120);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    loadingColumn->addWidget(new QLabel(QStringLiteral("Loading workspace..."), m_loading), 0,
                             Qt::AlignCenter);
    loadingColumn->addStretch(2);
    m_modes->addWidget(m_loading);

    auto* missingColumn = new QVBoxLayout(m_notFound);
    missingColumn->addStretch(1);
    auto* missing = new QLabel(t().workspaceNotFound(), m_notFound);
    missing->setObjectName(QStringLiteral("notFoundText"));
    missingColumn->addWidget(missing, 0, Qt::AlignCenter);
    missingColumn->addStretch(2);
    m_modes->addWidget(m_notFound);

    m_form = buildForm();
    m_modes->addWidget(m_form);
    showMode(Mode::Loading);
}

QWidget* WorkspaceAddEditPage::buildForm() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor text =
        palette.color(QStringLiteral("color-text-primary"), this->palette().color(QPalette::WindowText));
    const QColor field = withOpacity(text, 0.06);

    auto* scroll = new QScrollArea(m_modes);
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

void WorkspaceAddEditPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this] {
        PageTitle::bind(m_registry, this, [this] {
            return m_workspaceId ? QStringLiteral("Edit Workspace") : QStringLiteral("New Workspace");
        })->refresh();
        if (!m_workspaceId) {
            m_initial = current();
            showMode(Mode::Form);
            return;
        }
        spawn(
            [](QPointer<WorkspaceAddEditPage> self, WorkspaceNotifier* workspaces, UserActivityLogger* log,
               QString id) -> QCoro::Task<> {
                std::optional<WorkspaceModel> found;
                try {
                    found = co_await workspaces->fetchWorkspace(id);
                } catch (const std::exception& e) {
                    spawn(
                        log->logError(QStringLiteral("Workspace load failed: ") + QString::fromUtf8(e.what()),
                                      std::nullopt, QStringLiteral("WorkspaceAddEditPage")));
                }
                if (!self)
                    co_return;
                if (!found) {
                    self->showMode(Mode::NotFound);
                    co_return;
                }
                self->fill(*found);
                self->showMode(Mode::Form);
            }(QPointer<WorkspaceAddEditPage>(this), m_registry.read(workspaceListProvider),
                           m_registry.read(activityLoggerProvider), *m_workspaceId),
            QStringLiteral("WorkspaceAddEditPage.load"));
    });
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

void WorkspaceAddEditPage::showMode(Mode mode) {
    m_mode = mode;
    m_modes->setCurrentWidget(mode == Mode::Loading ? m_loading : mode == Mode::Form ? m_form : m_notFound);
    if (mode == Mode::Form)
        m_name->setFocus();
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

bool WorkspaceAddEditPage::isDirty() const {
    return m_mode == Mode::Form && !m_saving && current() != m_initial;
}

void WorkspaceAddEditPage::save() {
    if (m_saving || m_mode != Mode::Form)
        return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        SnackBar::show(this, t().enterWorkspaceName(), kNotice, 3000);
        return;
    }
    const QString color = ColorToHex::toHex(m_color);
    const QString description = m_description->text().trimmed();
    m_saving = true;
    refreshSaveButton();
    spawn(
        [](QPointer<WorkspaceAddEditPage> self, WorkspaceNotifier* workspaces, UserActivityLogger* log,
           std::optional<QString> editing, QString name, QString color, QString description, QString icon,
           bool pinned) -> QCoro::Task<> {
            try {
                if (editing)
                    co_await workspaces->updateWorkspace(*editing, name, color, description, icon, pinned);
                else
                    co_await workspaces->createWorkspace(name, color, description, icon, pinned);
            } catch (const std::exception& e) {
                const QString message = QString::fromUtf8(e.what());
                spawn(log->logError(QStringLiteral("Workspace save failed: ") + message, std::nullopt,
                                    QStringLiteral("WorkspaceAddEditPage")));
                if (self) {
                    self->m_saving = false;
                    self->refreshSaveButton();
                    SnackBar::show(self, t().error() + QStringLiteral(": ") + message, kError, 3000);
                }
                co_return;
            }
            if (self) {
                self->m_saving = false;
                self->refreshSaveButton();
                self->leave();
            }
        }(QPointer<WorkspaceAddEditPage>(this), m_registry.read(workspaceListProvider),
                        m_registry.read(activityLoggerProvider),
                        m_editing ? std::optional<QString>(m_editing->id) : std::nullopt, name, color,
                        description, m_icon, m_pin->isChecked()),
        QStringLiteral("WorkspaceAddEditPage.save"));
}

void WorkspaceAddEditPage::close() {
    if (!isDirty()) {
        leave();
        return;
    }
    spawn(
        [](QPointer<WorkspaceAddEditPage> self) -> QCoro::Task<> {
            const QuestionDialog q = makeQuestion(self, QStringLiteral("discardDialog"), t().discardChanges(),
                                                  t().discardChanges());
            const DialogChoice keep{t().keepEditing(), QStringLiteral("keepEditing")};
            const DialogChoice discard{t().discard(), QStringLiteral("discard"),
                                       QStringLiteral("color: #D32F2F;")};
            const bool leaving = co_await askYesNo(q.dialog, q.column, keep, discard);
            if (leaving && self)
                self->leave();
        }(QPointer<WorkspaceAddEditPage>(this)),
        QStringLiteral("WorkspaceAddEditPage.close"));
}

void WorkspaceAddEditPage::leave() {
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->pop();
    else
        hide();
}
