#include "layout/ui/library_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/text_routines.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/window_texts.h"
#include "foundation/translation.h"
#include "foundation/message_box.h"
#include "layout/library_favourites.h"
#include "layout/library_notices.h"

namespace LibraryPanelImpl {

const char *const TagProperty = "Tag";
// The longest caption a menu entry shows: a library's name, description and scale.
constexpr qsizetype MaxMenuCaptionLength = 200;

QColor QtColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The small star of the favourites bar ("Img_Star").
QIcon StarIcon()
{
    QPixmap star(12, 12);
    star.fill(Qt::transparent);
    QPainter painter(&star);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 5.8 : 2.4;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(6 + r * std::cos(a), 6 + r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    painter.setPen(QColor(0x80, 0x60, 0x00));
    painter.setBrush(QColor(0xF0, 0xC0, 0x20));
    painter.drawPath(path);
    return QIcon(star);
}

// A caption from a library file is shown as a box shows a file's text (nothing in it moves, hides or
// stretches the menu), and its "&" as it is, not as a shortcut mark.
QString MenuText(const QString &caption)
{
    return ShownFileText(caption, MaxMenuCaptionLength).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Fills a menu from the model's menu tree.
void FillMenu(QMenu &menu, const TLibraryMenu &items, const std::function<void(const TLibraryMenuItem &)> &clicked)
{
    for (const TLibraryMenuItem &item : items) {
        switch (item.Kind) {
        case TLibraryMenuItem::TKind::Separator:
            menu.addSeparator();
            break;
        case TLibraryMenuItem::TKind::Submenu: {
            QMenu *sub = menu.addMenu(MenuText(item.Caption));
            sub->menuAction()->setVisible(item.Visible);
            QFont font = sub->menuAction()->font();
            font.setBold(item.Default);
            sub->menuAction()->setFont(font);
            FillMenu(*sub, item.Items, clicked);
            break;
        }
        default: {
            QAction *action = menu.addAction(MenuText(item.Caption));
            action->setVisible(item.Visible);
            action->setCheckable(true);
            action->setChecked(item.Checked);
            QFont font = action->font();
            font.setBold(item.Default);
            action->setFont(font);
            action->setProperty(TagProperty, item.Tag);
            const TLibraryMenuItem copy = item;
            QObject::connect(action, &QAction::triggered, &menu, [clicked, copy] { clicked(copy); });
        }
        }
    }
}

} // namespace LibraryPanelImpl

// ---- balloon ----

TLibraryBalloon::TLibraryBalloon(const QString &title, const QString &text, int displayMs, QWidget *owner,
                                 TBalloonIcon icon)
    : QFrame(owner ? owner->window() : nullptr), Owner(owner), Title(title), Text(text)
{
    setObjectName(QStringLiteral("LibraryBalloon"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A child of the owner's window rather than a window of its own: it moves with the window, and a
    // click on it reaches the palette or the plan under it without the window system's help.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    auto *layout = new QVBoxLayout(this);
    auto *headingRow = new QHBoxLayout;
    Heading = new QLabel(title, this);
    Heading->setTextFormat(Qt::PlainText);
    QFont bold = Heading->font();
    bold.setBold(true);
    Heading->setFont(bold);
    Body = new QLabel(text, this);
    Body->setTextFormat(Qt::PlainText);
    if (icon != TBalloonIcon::None) {
        // The message boxes' icon of that kind, at the size of a small icon, before the title.
        const QStyle::StandardPixmap kind = icon == TBalloonIcon::Information ? QStyle::SP_MessageBoxInformation
                                            : icon == TBalloonIcon::Warning   ? QStyle::SP_MessageBoxWarning
                                                                              : QStyle::SP_MessageBoxCritical;
        const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        Icon = new QLabel(this);
        Icon->setObjectName(QStringLiteral("BalloonIcon"));
        Icon->setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(size, size));
        headingRow->addWidget(Icon);
    }
    headingRow->addWidget(Heading, 1);
    layout->addLayout(headingRow);
    layout->addWidget(Body);
    hide();
    QTimer::singleShot(displayMs, this, &QWidget::close);
    qApp->installEventFilter(this);
}

// Esc closes the balloon; it is spent on it only when it was meant for the window the balloon lies in
// (another window, such as a wait window or a modal box, still gets it). A click anywhere closes it and
// still reaches its target. The balloon follows its window's size and its control's place.
bool TLibraryBalloon::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            const auto *target = qobject_cast<QWidget *>(watched);
            const bool overOwnWindow = target && parentWidget() && target->window() == parentWidget()->window();
            close();
            return overOwnWindow && !QApplication::activeModalWidget();
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress)
            close();
        else if ((type == QEvent::Resize || type == QEvent::Move) &&
                 (watched == parentWidget() || (Owner && watched == Owner.data()))) {
            if (type == QEvent::Resize && watched == parentWidget())
                FitToWindow();
            Place();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TLibraryBalloon::ShowBelowOwner()
{
    FitToWindow();
    Place();
    show();
    raise();
}

// A line longer than the window is wide (a library's description may hold thousands of letters in one
// line, a path no blank) is cut to the width and ends in "…", so that the balloon never runs past the
// window's edge.
void TLibraryBalloon::FitToWindow()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const QMargins frame = contentsMargins() + (layout() ? layout()->contentsMargins() : QMargins());
    const int room = std::max(40, window->width() - frame.left() - frame.right());
    auto fitted = [](const QLabel *label, const QString &text, int width) {
        const QFontMetrics metrics(label->font());
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, width);
        return lines.join(QLatin1Char('\n'));
    };
    // The title shares its line with the icon.
    const int iconRoom = Icon ? Icon->sizeHint().width() + (layout() ? layout()->spacing() : 0) : 0;
    Heading->setText(fitted(Heading, Title, std::max(20, room - iconRoom)));
    Body->setText(fitted(Body, Text, room));
    adjustSize();
}

// Below the control, from its left edge (a tip at its middle would put a wide balloon off the window's
// left side), then pushed back inside the part of the window that lies on the screen.
void TLibraryBalloon::Place()
{
    QWidget *window = parentWidget();
    if (!window || !Owner)
        return;
    QRect area = window->rect();
    if (const QScreen *screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        area &= QRect(window->mapFromGlobal(available.topLeft()), available.size());
        if (area.isEmpty())
            area = window->rect();
    }
    const QPoint below = Owner->mapTo(window, QPoint(0, Owner->height() + 2));
    const int x = std::max(area.left(), std::min(below.x(), area.right() + 1 - width()));
    const int y = std::max(area.top(), std::min(below.y(), area.bottom() + 1 - height()));
    move(x, y);
}

// ---- panel ----

TLibraryPanel::TLibraryPanel(TLibraryModel &model, QWidget *parent) : QWidget(parent), Model(model)
{
    using namespace LibraryPanelImpl;
    setObjectName(QStringLiteral("Panel_Left"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TopStrip = new QWidget(this);
    TopStrip->setObjectName(QStringLiteral("Panel_Left_Top"));
    auto *top = new QHBoxLayout(TopStrip);
    top->setContentsMargins(2, 2, 2, 2);
    NamePanel = new QWidget(TopStrip);
    NamePanel->setObjectName(QStringLiteral("P_LibName"));
    auto *nameLayout = new QHBoxLayout(NamePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    NameLabelRef = new QLabel(NamePanel);
    NameLabelRef->setObjectName(QStringLiteral("L_LibName"));
    NameLabelRef->setTextFormat(Qt::PlainText);
    QFont bold = NameLabelRef->font();
    bold.setBold(true);
    NameLabelRef->setFont(bold);
    NameLabelRef->installEventFilter(this);
    nameLayout->addWidget(NameLabelRef);
    DropDown = new QToolButton(TopStrip);
    DropDown->setObjectName(QStringLiteral("SB_LibrariesDropDown"));
    DropDown->setArrowType(Qt::DownArrow);
    DropDown->setAutoRaise(true);
    top->addWidget(NamePanel, 1);
    top->addWidget(DropDown);
    layout->addWidget(TopStrip);

    FavBar = new QWidget(this);
    FavBar->setObjectName(QStringLiteral("P_FavLibs"));
    FavLayout = new QVBoxLayout(FavBar);
    FavLayout->setContentsMargins(0, 0, 0, 2);
    FavLayout->setSpacing(0);
    FavBar->setFixedHeight(0);
    layout->addWidget(FavBar);

    Scroller = new QScrollArea(this);
    Scroller->setObjectName(QStringLiteral("PageScroller"));
    Scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroller->setFrameShape(QFrame::NoFrame);
    ButtonPanel = new QWidget;
    ButtonPanel->setObjectName(QStringLiteral("Panel_Rail_Buttons"));
    Scroller->setWidget(ButtonPanel);
    // The wheel over the palette steps by whole buttons, not by the scroll area's own step.
    Scroller->viewport()->installEventFilter(this);
    layout->addWidget(Scroller, 1);

    LibrariesMenuRef = new QMenu(this);
    LibrariesMenuRef->setObjectName(QStringLiteral("LibrariesMenu"));
    connect(DropDown, &QToolButton::clicked, this, [this] {
        LibrariesMenuRef->popup(mapToGlobal(QPoint(0, TopStrip->geometry().bottom() - 2)));
    });

    TrackButtonMenu = new QMenu(this);
    TrackButtonMenu->setObjectName(QStringLiteral("TrackButtonMenu"));
    QAction *hide = TrackButtonMenu->addAction(QStringLiteral("Hide this item"));
    hide->setObjectName(QStringLiteral("TrackButtonHide1"));
    connect(hide, &QAction::triggered, this,
            [this] { ShowCommandMessageIfAny(HideLibraryItem(Model, TrackButtonMenu->property(TagProperty).toInt())); });

    FavButtonMenu = new QMenu(this);
    FavButtonMenu->setObjectName(QStringLiteral("FavButtonMenu"));
    QAction *remove = FavButtonMenu->addAction(QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("FavButtonRemove1"));
    connect(remove, &QAction::triggered, this,
            [this] { RemoveFavoriteLibrary(Model, FavButtonMenu->property(TagProperty).toInt()); });

    UnhideItemsMenu = new QMenu(this);
    UnhideItemsMenu->setObjectName(QStringLiteral("UnhideItemsMenu"));

    // The switch rebuilds the bar the click came from, so it runs after the click has finished.
    LibFavTimer = new QTimer(this);
    LibFavTimer->setObjectName(QStringLiteral("LibFavTimer"));
    LibFavTimer->setSingleShot(true);
    LibFavTimer->setInterval(1);
    connect(LibFavTimer, &QTimer::timeout, this, [this] { SwitchToFavourite(Model, FavTimerTag); });

    Model.SetListener(this);
    LibraryMenuChanged();
    FavouritesChanged();
}

TLibraryPanel::~TLibraryPanel()
{
    Model.SetListener(nullptr);
    if (BalloonRef)
        delete BalloonRef.data();
}

void TLibraryPanel::SetPaletteStyle(const TPaletteStyle &style)
{
    if (style.Preview.PixelsPerInch == Style.Preview.PixelsPerInch && style.Preview.FontName == Style.Preview.FontName &&
        style.InterfaceFontName == Style.InterfaceFontName && style.LayerIcon == Style.LayerIcon)
        return;
    Style = style;
    BuildPalette();
}

void TLibraryPanel::LibraryMenuChanged()
{
    LibrariesMenuRef->clear();
    LibraryPanelImpl::FillMenu(*LibrariesMenuRef, Model.Menu, [this](const TLibraryMenuItem &item) {
        if (item.Kind == TLibraryMenuItem::TKind::Figures)
            Model.ShowFiguresTab();
        else
            Model.LibraryMenuItemClick(item.Tag);
    });
}

void TLibraryPanel::LibraryNameChanged(const QString &name)
{
    NameLabelRef->setText(ShownFileText(name));
}

void TLibraryPanel::PaletteChanged()
{
    // The palette keeps its scroll position across a rebuild (hiding a part, marks redrawn).
    const int position = Scroller->verticalScrollBar()->value();
    BuildPalette();
    Scroller->verticalScrollBar()->setValue(position);
    emit LibrarySleeperWidthShown(Model.LibrarySleeperWidth);
}

void TLibraryPanel::PaletteCleared()
{
    ClearPalette();
    ShowLibraryTooltip(-1);
}

void TLibraryPanel::ShowLibraryTooltip(int32_t index)
{
    if (BalloonRef) {
        BalloonRef->close();
        BalloonRef = nullptr;
    }
    const TLibrary *library = Model.LibraryAt(index);
    if (!library || !isVisible())
        return;
    const QString title = library->Name.isEmpty() ? Translate(QStringLiteral("$Information"))
                                                  : ShownFileText(SelectLanguageText(library->Name));
    BalloonRef = new TLibraryBalloon(title, LibraryInfoText(Model, index), 30000, NamePanel, TBalloonIcon::Information);
    BalloonRef->ShowBelowOwner();
}

void TLibraryPanel::FavouritesChanged()
{
    using namespace LibraryPanelImpl;
    for (QToolButton *button : FavButtons)
        delete button;
    FavButtons.clear();
    const std::vector<TFavouriteButton> entries = ::FavouriteButtons(Model);
    int height = 0;
    for (const TFavouriteButton &entry : entries) {
        auto *button = new QToolButton(FavBar);
        button->setAutoRaise(true);
        button->setIcon(StarIcon());
        button->setText(MenuText(entry.Caption));
        button->setToolTip(PlainToolTip(entry.Hint));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(std::max(DropDown->sizeHint().height(), 20));
        button->setProperty(TagProperty, entry.Tag);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, tag = entry.Tag] {
            FavTimerTag = tag;
            LibFavTimer->start();
        });
        FavLayout->addWidget(button);
        FavButtons.push_back(button);
        height += button->height();
    }
    FavBar->setFixedHeight(entries.empty() ? 0 : height + 2);
}

void TLibraryPanel::FiguresTabShown()
{
    ClearPalette();
    NameLabelRef->setText(Translate(QStringLiteral("$Figures")));
    emit FigureToolbarWanted();
}

int TLibraryPanel::PaletteWidth() const
{
    return Scroller->viewport()->width() > 20 ? Scroller->viewport()->width() : width();
}

void TLibraryPanel::PartUsed(const QString &key)
{
    for (size_t i = 0; i < ButtonData.size(); ++i)
        if (ButtonData[i].UsedKey == key && !ButtonData[i].Used && Settings.HighlightTPButtons &&
            ButtonData[i].Kind != TPaletteButton::TKind::Unhide) {
            ButtonData[i].Used = true;
            QImage picture = GlyphPicture(i);
            if (!picture.isNull()) {
                const QColor background(picture.pixel(0, picture.height() - 1));
                const TColor marked = UsedMarkColor(RGBColor(uint8_t(background.red()), uint8_t(background.green()),
                                                             uint8_t(background.blue())));
                picture.setPixel(0, picture.height() - 1, LibraryPanelImpl::QtColor(marked).rgb());
            }
            ApplyGlyph(Buttons[i], picture, true);
        }
}

// Only the marks go: whatever the panel shows (a library's parts, the figure tools) stays.
void TLibraryPanel::UsedMarksCleared()
{
    const QRgb plain = LibraryPanelImpl::QtColor(Settings.HighlightTPColor).rgb();
    for (size_t i = 0; i < ButtonData.size(); ++i)
        if (ButtonData[i].Used)
            UnmarkButton(i, plain);
}

void TLibraryPanel::PartUnused(const QString &key)
{
    const TLibrary *library = Model.Current();
    if (!library)
        return;
    const QRgb background = LibraryPanelImpl::QtColor(PaletteBackground(*library)).rgb();
    for (size_t i = 0; i < ButtonData.size(); ++i)
        if (ButtonData[i].UsedKey == key && ButtonData[i].Used)
            UnmarkButton(i, background);
}

// A marked picture's bottom-left pixel takes the palette's background again, which becomes its transparent
// colour again.
void TLibraryPanel::UnmarkButton(size_t index, QRgb background)
{
    if (ButtonData[index].Kind == TPaletteButton::TKind::Unhide)
        return;
    ButtonData[index].Used = false;
    QImage picture = GlyphPicture(index);
    if (!picture.isNull()) {
        picture.setPixel(0, picture.height() - 1, background);
        GlyphTransparent[index] = background;
    }
    ApplyGlyph(Buttons[index], picture, false);
}

// The picture a button was given: its icon's pixels, the masked ones in the transparent colour they had
// (the mask takes exactly the pixels of that colour), so the palette keeps no second copy of each picture.
QImage TLibraryPanel::GlyphPicture(size_t index) const
{
    const QToolButton *button = Buttons[index];
    if (button->icon().isNull())
        return QImage();
    QImage picture = button->icon().pixmap(button->iconSize(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = GlyphTransparent[index] | 0xFF000000u;
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) == 0)
                line[x] = transparent;
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

void TLibraryPanel::ClearPalette()
{
    // Every button of the panel goes, the figure tool bar's too.
    for (QToolButton *button : AllButtons)
        delete button;
    AllButtons.clear();
    delete std::exchange(UnhideBevel, nullptr);
    Buttons.clear();
    ButtonData.clear();
    GlyphTransparent.clear();
    ButtonPanel->setFixedSize(0, 0);
}

QToolButton *TLibraryPanel::AddAreaButton()
{
    auto *button = new QToolButton(ButtonPanel);
    AllButtons.push_back(button);
    return button;
}

void TLibraryPanel::ApplyGlyph(QToolButton *button, const QImage &picture, bool used)
{
    QPixmap glyph = QPixmap::fromImage(picture);
    // The bottom-left pixel is the transparent colour: a plain picture shows the button face through
    // its background, a used one keeps its highlight.
    if (!used && !picture.isNull()) {
        const QColor transparent(picture.pixel(0, picture.height() - 1));
        glyph.setMask(glyph.createMaskFromColor(transparent, Qt::MaskInColor));
    }
    button->setIcon(QIcon(glyph));
    button->setIconSize(picture.size());
}

void TLibraryPanel::BuildPalette()
{
    using namespace LibraryPanelImpl;
    // The panel is hidden while the buttons are made, so the window is laid out once.
    ButtonPanel->hide();
    ClearPalette();
    const int width = MakePaletteButtons();
    int bottom = 0;
    GlyphTransparent.assign(ButtonData.size(), 0);
    for (size_t i = 0; i < ButtonData.size(); ++i) {
        TPaletteButton &data = ButtonData[i];
        QToolButton *button = AddAreaButton();
        button->setAutoRaise(true);
        button->setGeometry(data.Bounds.Left, data.Bounds.Top, data.Bounds.Right - data.Bounds.Left,
                            data.Bounds.Bottom - data.Bounds.Top);
        button->setToolTip(PlainToolTip(data.Hint));
        button->setProperty(TagProperty, data.Tag);
        if (data.Kind == TPaletteButton::TKind::Vehicle) {
            button->setText(data.Caption);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
        ApplyGlyph(button, data.Picture, data.Used);
        if (!data.Picture.isNull())
            GlyphTransparent[i] = data.Picture.pixel(0, data.Picture.height() - 1);
        data.Picture = QImage();
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, i] { PaletteButtonClicked(int(i)); });
        button->show();
        Buttons.push_back(button);
        bottom = std::max(bottom, data.Bounds.Bottom);
        // A sunken line under the button that shows the hidden parts sets it apart from the parts.
        if (data.Kind == TPaletteButton::TKind::Unhide) {
            UnhideBevel = new QFrame(ButtonPanel);
            UnhideBevel->setObjectName(QStringLiteral("Bevel_Unhide"));
            UnhideBevel->setFrameShape(QFrame::HLine);
            UnhideBevel->setFrameShadow(QFrame::Sunken);
            UnhideBevel->setGeometry(-1, data.Bounds.Bottom, data.Bounds.Right - data.Bounds.Left + 2, 2);
            UnhideBevel->show();
            bottom = std::max(bottom, data.Bounds.Bottom + 2);
        }
    }
    ButtonPanel->setFixedSize(width, bottom);
    ButtonPanel->show();
    Scroller->verticalScrollBar()->setValue(0);
}

// Whether the scroll bar shows is known only once the buttons are made, and narrower buttons are lower:
// they are made for the width the last palette had, and made again when the bar comes or goes with them.
// Where narrower buttons fit and wider ones would not, the narrower stay.
int TLibraryPanel::MakePaletteButtons()
{
    const QSize area = Scroller->maximumViewportSize();
    const int full = area.width() > 20 ? area.width() : width();
    const int bar = Scroller->verticalScrollBar()->sizeHint().width();
    const auto make = [&](bool scrolled) {
        const int width = scrolled ? std::max(1, full - bar) : full;
        ButtonData = BuildPartPalette(Model, width, Style);
        int bottom = 0;
        for (const TPaletteButton &data : ButtonData)
            bottom = std::max(bottom, data.Bounds.Bottom + (data.Kind == TPaletteButton::TKind::Unhide ? 2 : 0));
        PaletteScrolled = scrolled;
        return bottom > area.height();
    };
    const bool tall = make(PaletteScrolled);
    if (!PaletteScrolled && tall)
        make(true);
    else if (PaletteScrolled && !tall && make(false))
        make(true);
    return PaletteScrolled ? std::max(1, full - bar) : full;
}

void TLibraryPanel::PaletteButtonClicked(int index)
{
    if (index < 0 || index >= int(ButtonData.size()))
        return;
    const TPaletteButton &data = ButtonData[size_t(index)];
    switch (data.Kind) {
    case TPaletteButton::TKind::Unhide:
        ShowUnhideMenu(Buttons[size_t(index)]);
        break;
    case TPaletteButton::TKind::Accessory:
        emit AccessoryButtonClicked(data.Tag);
        break;
    case TPaletteButton::TKind::Vehicle:
        emit VehicleButtonClicked(data.Tag);
        break;
    case TPaletteButton::TKind::Part:
        emit PartButtonClicked(data.Tag);
        break;
    }
}

void TLibraryPanel::ShowUnhideMenu(QToolButton *button)
{
    UnhideItemsMenu->clear();
    for (const TUnhideMenuItem &item : UnhideMenuItems(Model.HiddenItems)) {
        if (item.Caption.isEmpty()) {
            UnhideItemsMenu->addSeparator();
            continue;
        }
        QAction *action = UnhideItemsMenu->addAction(item.Caption);
        action->setProperty(LibraryPanelImpl::TagProperty, item.Tag);
        if (item.ShowsAll)
            connect(action, &QAction::triggered, this, [this] { ShowCommandMessageIfAny(ShowAllHiddenItems(Model)); });
        else
            connect(action, &QAction::triggered, this, [this, tag = item.Tag] { ShowCommandMessageIfAny(ShowOneHiddenItem(Model, tag)); });
    }
    UnhideItemsMenu->popup(QPoint(window()->mapToGlobal(QPoint(0, 0)).x(), button->mapToGlobal(QPoint(0, button->height())).y()));
}

void TLibraryPanel::PaletteWheel(int delta)
{
    emit PaletteWheelTurned();
    const int step = AllButtons.empty() ? 20 : AllButtons.front()->height();
    QScrollBar *bar = Scroller->verticalScrollBar();
    bar->setValue(bar->value() + (delta <= 0 ? step : -step));
}

bool TLibraryPanel::eventFilter(QObject *watched, QEvent *event)
{
    using namespace LibraryPanelImpl;
    if (watched == NameLabelRef && event->type() == QEvent::ContextMenu) {
        DropDown->click();
        return true;
    }
    if (watched == Scroller->viewport() && event->type() == QEvent::Wheel) {
        event->accept();
        PaletteWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button)
        return QWidget::eventFilter(watched, event);
    const bool favourite = button->parentWidget() == FavBar;
    const int tag = button->property(TagProperty).toInt();
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (favourite) {
            if (mouse->button() == Qt::RightButton) {
                FavButtonMenu->setProperty(TagProperty, tag);
                FavButtonMenu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        } else {
            LibraryDragItem = -1;
            const auto found = std::find(Buttons.begin(), Buttons.end(), button);
            const bool hidePopup = found != Buttons.end() && ButtonData[size_t(found - Buttons.begin())].HidePopup;
            if (mouse->button() == Qt::RightButton && hidePopup) {
                TrackButtonMenu->setProperty(TagProperty, tag);
                TrackButtonMenu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseMove && !favourite && tag >= 0) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const bool outside = at.x() < 0 || at.y() < 0 || at.x() > button->width() || at.y() > button->height();
        if ((mouse->buttons() & Qt::LeftButton) && outside && LibraryDragItem < 0) {
            // The button pops up again, and the item is the plan's from now on.
            button->setDown(false);
            button->setEnabled(false);
            button->setEnabled(true);
            LibraryDragItem = tag;
            for (const TPaletteButton &data : ButtonData)
                if (data.Tag == tag && data.Kind != TPaletteButton::TKind::Vehicle) {
                    MarkPartButtonUsed(Model, data.UsedKey);
                    break;
                }
            emit LibraryDragStarted(tag);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
