/** @file window_texts.cpp Window texts by component path on Qt widgets and actions. */
#include "foundation/ui/window_texts.h"

#include <algorithm>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include "foundation/startup_state.h"
#include "foundation/translation.h"

namespace WindowTextsImpl {

const char *const OwnerProperty = "kavroOwner";
const char *const RadioGroupProperty = "kavroRadioGroup";
// A panel with a caption of its own (a settings section): the caption is kept as its window title.
const char *const PanelCaptionProperty = "kavroCaption";

TFirstUseWindowHooks FirstUseHooks;

// A window owns its components; a menu is a popup window to Qt but belongs to the window it is in.
bool IsWindowOwner(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isWindow() && !qobject_cast<const QMenu *>(widget);
}

bool IsOwner(const QObject *object)
{
    return IsWindowOwner(object) || object->property(OwnerProperty).toBool();
}

// Qt's own helper objects carry names beginning "qt_"; they are no components of ours.
bool IsComponentName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

void CollectOwned(QObject *parent, QList<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        if (IsWindowOwner(child))
            continue; // windows belong to the application
        if (IsComponentName(child->objectName()))
            out.append(child);
        if (!child->property(OwnerProperty).toBool())
            CollectOwned(child, out);
    }
}

// The first component CollectOwned would list that has the name (compared as the resolver compares), or
// none; the walk ends where it is found.
QObject *FirstOwnedNamed(QObject *parent, const QString &name)
{
    for (QObject *child : parent->children()) {
        if (IsWindowOwner(child))
            continue;
        if (IsComponentName(child->objectName()) && child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
        if (!child->property(OwnerProperty).toBool())
            if (QObject *found = FirstOwnedNamed(child, name))
                return found;
    }
    return nullptr;
}

// The tab page a widget is, with its tab widget, or none.
QTabWidget *TabWidgetOf(QWidget *page)
{
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    if (!stack)
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

bool IsRadioGroup(QObject *object)
{
    return qobject_cast<QGroupBox *>(object) && object->property(RadioGroupProperty).toBool();
}

QList<QRadioButton *> RadioItems(QObject *group)
{
    return group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

// The text properties a component has, in alphabetical order (the order texts are collected in).
QStringList TextPropertiesOf(QObject *object)
{
    QStringList names;
    if (qobject_cast<QAction *>(object))
        return {QStringLiteral("Caption"), QStringLiteral("Hint")};
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return names;
    if (qobject_cast<QMenu *>(widget) || qobject_cast<QAbstractButton *>(widget) ||
        qobject_cast<QLabel *>(widget) || qobject_cast<QGroupBox *>(widget) || widget->isWindow() ||
        TabWidgetOf(widget) || widget->property(PanelCaptionProperty).toBool())
        names.append(QStringLiteral("Caption"));
    names.append(QStringLiteral("Hint"));
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        names.append(QStringLiteral("Items"));
        if (combo->isEditable())
            names.append(QStringLiteral("Text"));
    } else if (qobject_cast<QListWidget *>(widget) || IsRadioGroup(widget)) {
        names.append(QStringLiteral("Items"));
    } else if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget)) {
        names.append(QStringLiteral("Lines"));
    } else if (qobject_cast<QLineEdit *>(widget)) {
        names.append(QStringLiteral("Text"));
    }
    return names;
}

bool IsListProperty(const QString &name)
{
    return name == QLatin1String("Items") || name == QLatin1String("Lines");
}

// The caption without "&" and a trailing "...", as Qt derives a default tool tip from it.
QString StrippedActionText(QString text)
{
    text.remove(QStringLiteral("..."));
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    return text.trimmed();
}

// Reads a single-text property; nullopt when the component has none of that name.
std::optional<QString> ReadTextProperty(QObject *object, const QString &name)
{
    if (!object || IsListProperty(name) || !TextPropertiesOf(object).contains(name))
        return std::nullopt;
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (name == QLatin1String("Caption"))
            return action->text();
        // Qt shows the caption as tool tip when none is set: that is no hint of the action's own.
        return action->toolTip() == StrippedActionText(action->text()) ? QString() : action->toolTip();
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (name == QLatin1String("Hint"))
        return widget->toolTip();
    if (name == QLatin1String("Text")) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            return combo->currentText();
        return std::nullopt;
    }
    // Caption
    if (auto *menu = qobject_cast<QMenu *>(widget))
        return menu->title();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->title();
    if (QTabWidget *tabs = TabWidgetOf(widget))
        return tabs->tabText(tabs->indexOf(widget));
    return widget->windowTitle();
}

// A control tied to an action shows the action's texts and has none of its own.
bool HasAction(QObject *object)
{
    auto *tool = qobject_cast<QToolButton *>(object);
    return tool && tool->defaultAction();
}

// Resolves names among owned components, remembering each owner's names for the many lines of one apply.
// A resolver for one path only looks each name up in the owner's components as they are listed: the
// first of the name wins, as in the remembered table, without building a table that serves no other line.
class TComponentResolver {
public:
    explicit TComponentResolver(bool onePath = false, bool buildFirstUse = false)
        : OnePath(onePath), BuildFirstUse(buildFirstUse)
    {
    }

    QObject *Find(QObject *owner, const QString &name)
    {
        if (OnePath) {
            if (owner && owner != qApp)
                return IsOwner(owner) ? FirstOwnedNamed(owner, name) : nullptr;
            for (QObject *component : OwnedComponents(owner))
                if (component->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return component;
            if (BuildFirstUse && FirstUseHooks.Make)
                return FirstUseHooks.Make(name);
            return nullptr;
        }
        auto it = Cache.find(owner);
        if (it == Cache.end()) {
            QHash<QString, QObject *> names;
            for (QObject *component : OwnedComponents(owner)) {
                const QString folded = component->objectName().toCaseFolded();
                if (!names.contains(folded)) // the first component of a name wins
                    names.insert(folded, component);
            }
            it = Cache.insert(owner, names);
        }
        return it->value(name.toCaseFolded(), nullptr);
    }

    QObject *Resolve(QString path, QObject *start)
    {
        QObject *owner = start ? start : qApp;
        for (;;) {
            const qsizetype dot = path.indexOf(QLatin1Char('.'));
            if (dot < 0)
                return Find(owner, path);
            QObject *found = Find(owner, path.left(dot));
            // A first part that is not found lets the rest resolve from the application again.
            owner = found ? found : qApp;
            path = path.mid(dot + 1);
        }
    }

private:
    bool OnePath = false;
    bool BuildFirstUse = false;
    QHash<QObject *, QHash<QString, QObject *>> Cache;
};

bool NeverTranslated(QObject *object)
{
    return object->objectName().contains(QStringLiteral("_dntr_"));
}

} // namespace WindowTextsImpl

QList<QObject *> OwnedComponents(QObject *owner)
{
    QList<QObject *> owned;
    if (!owner || owner == qApp) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (WindowTextsImpl::IsWindowOwner(window) && WindowTextsImpl::IsComponentName(window->objectName()))
                owned.append(window);
        // Qt keeps no creation order of its windows: the name order keeps every listing the same.
        std::stable_sort(owned.begin(), owned.end(), [](QObject *a, QObject *b) {
            return a->objectName().compare(b->objectName(), Qt::CaseInsensitive) < 0;
        });
        return owned;
    }
    // Only windows and frames own components; a panel or a menu holds controls of its window.
    if (WindowTextsImpl::IsOwner(owner))
        WindowTextsImpl::CollectOwned(owner, owned);
    return owned;
}

QObject *FindComponentByPath(const QString &path, QObject *start)
{
    WindowTextsImpl::TComponentResolver resolver(true, true);
    return resolver.Resolve(path, start);
}

namespace WindowTextsImpl {
// The remembering resolver of the innermost live scope, or none.
TComponentResolver *LiveResolver = nullptr;
} // namespace WindowTextsImpl

QObject *FindLiveComponentByPath(const QString &path, QObject *start)
{
    if (WindowTextsImpl::LiveResolver)
        return WindowTextsImpl::LiveResolver->Resolve(path, start);
    WindowTextsImpl::TComponentResolver resolver(true);
    return resolver.Resolve(path, start);
}

TLiveComponentScope::TLiveComponentScope()
    : Resolver(new WindowTextsImpl::TComponentResolver()), OuterResolver(WindowTextsImpl::LiveResolver)
{
    WindowTextsImpl::LiveResolver = static_cast<WindowTextsImpl::TComponentResolver *>(Resolver);
}

TLiveComponentScope::~TLiveComponentScope()
{
    WindowTextsImpl::LiveResolver = static_cast<WindowTextsImpl::TComponentResolver *>(OuterResolver);
    delete static_cast<WindowTextsImpl::TComponentResolver *>(Resolver);
}

void TLiveComponentScope::Forget()
{
    *static_cast<WindowTextsImpl::TComponentResolver *>(Resolver) = WindowTextsImpl::TComponentResolver();
}

TFirstUseWindowHooks SetFirstUseWindowHooks(TFirstUseWindowHooks hooks)
{
    std::swap(hooks, WindowTextsImpl::FirstUseHooks);
    return hooks;
}

std::optional<QString> ShownComponentText(const QString &path, const QString &property)
{
    if (QObject *live = FindLiveComponentByPath(path))
        return TextProperty(live, property);
    const QString window = path.section(QLatin1Char('.'), 0, 0);
    if (!WindowTextsImpl::FirstUseHooks.Waits || !WindowTextsImpl::FirstUseHooks.Waits(window))
        return std::nullopt;
    const QString line = TranslationTables().LineText(path + QLatin1Char('.') + property);
    return line.isEmpty() ? std::nullopt : std::optional<QString>(line);
}

QString PlainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

bool HasTextProperty(QObject *object, const QString &name)
{
    return WindowTextsImpl::ReadTextProperty(object, name).has_value();
}

std::optional<QString> TextProperty(QObject *object, const QString &name)
{
    return WindowTextsImpl::ReadTextProperty(object, name);
}

void SetTextProperty(QObject *object, const QString &name, const QString &value)
{
    if (!HasTextProperty(object, name))
        return;
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (name == QLatin1String("Caption"))
            action->setText(value);
        else
            action->setToolTip(value);
        return;
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (name == QLatin1String("Hint")) {
        widget->setToolTip(value);
        return;
    }
    if (name == QLatin1String("Text")) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(value);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setEditText(value);
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(widget))
        menu->setTitle(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(value);
    else if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Texts from language files never render as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(value);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(value);
    else if (QTabWidget *tabs = WindowTextsImpl::TabWidgetOf(widget))
        tabs->setTabText(tabs->indexOf(widget), value);
    else
        widget->setWindowTitle(value);
}

std::optional<QStringList> TextListProperty(QObject *object, const QString &name)
{
    if (!object || !WindowTextsImpl::IsListProperty(name) ||
        !WindowTextsImpl::TextPropertiesOf(object).contains(name))
        return std::nullopt;
    QStringList lines;
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        for (int i = 0; i < combo->count(); ++i)
            lines.append(combo->itemText(i));
    } else if (auto *list = qobject_cast<QListWidget *>(object)) {
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
    } else if (WindowTextsImpl::IsRadioGroup(object)) {
        for (QRadioButton *button : WindowTextsImpl::RadioItems(object))
            lines.append(button->text());
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(object)) {
        // An empty memo has no lines at all, not one empty line.
        if (!plain->document()->isEmpty())
            lines = plain->toPlainText().split(QLatin1Char('\n'));
    } else if (auto *rich = qobject_cast<QTextEdit *>(object)) {
        if (!rich->document()->isEmpty())
            lines = rich->toPlainText().split(QLatin1Char('\n'));
    }
    return lines;
}

void SetTextListLine(QObject *object, const QString &name, int index, const QString &value)
{
    const std::optional<QStringList> lines = TextListProperty(object, name);
    if (!lines || index < 0 || index >= lines->size())
        return;
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        combo->setItemText(index, value);
    } else if (auto *list = qobject_cast<QListWidget *>(object)) {
        list->item(index)->setText(value);
    } else if (WindowTextsImpl::IsRadioGroup(object)) {
        WindowTextsImpl::RadioItems(object).at(index)->setText(value);
    } else {
        QStringList changed = *lines;
        changed[index] = value;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(object))
            plain->setPlainText(changed.join(QLatin1Char('\n')));
        else if (auto *rich = qobject_cast<QTextEdit *>(object))
            rich->setPlainText(changed.join(QLatin1Char('\n')));
    }
}

void CollectComponentTexts(QObject *component, QStringList &lines, const QString &prefix,
                           const QStringList &excluded)
{
    if (!component)
        return;
    const bool isApplication = component == qApp;
    const QString name = isApplication ? QString() : component->objectName();
    if (name.isEmpty() && !isApplication)
        return;
    if (!isApplication && !WindowTextsImpl::HasAction(component)) {
        for (const QString &property : WindowTextsImpl::TextPropertiesOf(component)) {
            if (excluded.contains(property))
                continue;
            if (WindowTextsImpl::IsListProperty(property)) {
                const QStringList list = TextListProperty(component, property).value_or(QStringList());
                for (qsizetype n = 0; n < list.size(); ++n)
                    lines.append(prefix + name + QLatin1Char('.') + property + QLatin1Char('.') +
                                 QString::number(n) + QLatin1Char('=') + list.at(n));
                continue;
            }
            const QString value = WindowTextsImpl::ReadTextProperty(component, property).value_or(QString());
            // Unset texts, texts that only repeat the name and menu separators are nothing to translate.
            if (!value.isEmpty() && value != name && value != QLatin1String("-"))
                lines.append(prefix + name + QLatin1Char('.') + property + QLatin1Char('=') + value);
        }
    }
    const QString childPrefix = isApplication ? QString() : name + QLatin1Char('.');
    for (QObject *owned : OwnedComponents(component))
        CollectComponentTexts(owned, lines, childPrefix, excluded);
}

bool ApplyTextLines(const QStringList &lines)
{
    StartupCheckpoint = CheckpointApplyingTexts;
    WindowTextsImpl::TComponentResolver resolver;
    for (const QString &line : lines) {
        const TTextLineParts parts = SplitTextLine(line);
        // An empty value never overwrites a text: the control keeps what it shows.
        if (!parts.Valid || parts.Path.isEmpty() || parts.Property.isEmpty() || parts.Value.isEmpty())
            continue;
        if (QObject *component = resolver.Resolve(parts.Path, nullptr)) {
            if (!WindowTextsImpl::NeverTranslated(component))
                SetTextProperty(component, parts.Property, parts.Value);
            continue;
        }
        if (!parts.Property.at(0).isDigit())
            continue;
        bool ok = false;
        const int index = parts.Property.toInt(&ok);
        if (!ok || index < 0)
            continue;
        const qsizetype dot = parts.Path.lastIndexOf(QLatin1Char('.'));
        const QString componentPath = dot < 0 ? QString() : parts.Path.left(dot);
        const QString listName = parts.Path.mid(dot + 1);
        QObject *component = componentPath.isEmpty() ? nullptr : resolver.Resolve(componentPath, nullptr);
        if (!component || listName.isEmpty())
            continue;
        if (WindowTextsImpl::NeverTranslated(component))
            continue;
        // A list line for a component without that list is an error of the language data.
        if (!TextListProperty(component, listName))
            return false;
        SetTextListLine(component, listName, index, parts.Value);
    }
    return true;
}

QStringList BuildUITextList()
{
    // The export lists every window's texts, also of the windows the user has not opened yet.
    if (WindowTextsImpl::FirstUseHooks.MakeAll)
        WindowTextsImpl::FirstUseHooks.MakeAll();
    QStringList lines;
    CollectComponentTexts(qApp, lines,
                          QString(), {QStringLiteral("Filter"), QStringLiteral("DefaultExt"), QStringLiteral("Category")});

    // The built-in message table goes out as message-key lines among the window texts: in place of a
    // memo that holds it, else before the translator window's texts, else at the end.
    const QString memoPrefix = QStringLiteral("Form_Translator.MessagesMemo.Lines");
    bool replaced = false;
    for (QString &line : lines)
        if (line.startsWith(memoPrefix)) {
            line = line.mid(line.indexOf(QLatin1Char('=')) + 1);
            replaced = true;
        }
    if (!replaced) {
        qsizetype at = lines.size();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith(QStringLiteral("Form_Translator."))) {
                at = i;
                break;
            }
        const QStringList messages = TranslationTables().MessageLines();
        for (qsizetype i = 0; i < messages.size(); ++i)
            lines.insert(at + i, messages.at(i));
    }

    static const char *const droppedPrefixes[] = {
        "Form_Library", "Form_Texmap", "F_TrainCtrl2", "Form_Layers", "Form_Settings.CB_DrawFont",
        "Form_Settings.ListBox",
        "Form_Settings.CB_RenderingQuality.Text", "Form_Settings.CB_FlexMinRadius.Text",
        "Form_Settings.CB_FavOrder.Text", "Form_Settings.CB_PartsListContents.Text",
        "Form_Settings.RTS_CB_VehicleGrouping.Text", "Form_TransWizard.RB_Other.Caption",
        "Form_TransWizard.CB_TransLanguage", "Form_Properties.ColDlg", "Form_Main.Caption",
        "Form_Main.CB_FontName.Items", "Form_Main.CB_FontName.Text", "Form_Main.CB_FontSize.Items",
        "Form_Main.P_Ruler_Corner", "Form_Main.Panel_Left_Top.Hint", "Form_Main.L_LibName.Caption",
        "Form_Main.Recent", "Form_Main.ColorDlg", "Form_PolyGen", "DMS", "Form_TPC", "Form_Main.PartsList1"};
    QStringList kept;
    kept.reserve(lines.size());
    for (const QString &line : std::as_const(lines)) {
        if (line.contains(QStringLiteral(".VerInfo")) || line.contains(QStringLiteral(".FileName")) ||
            line.contains(QStringLiteral("_dntr_")))
            continue;
        const bool dropped = std::any_of(std::begin(droppedPrefixes), std::end(droppedPrefixes),
                                         [&](const char *p) { return line.startsWith(QLatin1String(p)); });
        if (dropped)
            continue;
        // The train-control frame sits in the main window and owns its controls itself.
        kept.append(line.startsWith(QStringLiteral("F_TrainCtrl1")) ? QStringLiteral("Form_Main.") + line : line);
    }
    return kept;
}

namespace WindowTextsImpl {

// Calls the function with the named child of every window of that name the program owns.
template <typename TChild, typename TFunction>
void ForEachWindowChild(const QString &windowName, const QString &childName, TFunction function)
{
    for (QObject *window : OwnedComponents(qApp))
        if (window->objectName() == windowName)
            if (auto *child = window->findChild<TChild *>(childName))
                function(child);
}

} // namespace WindowTextsImpl

void ApplyInterfaceFontToWindows(const QString &fontName)
{
    for (QObject *window : OwnedComponents(qApp)) {
        if (window->objectName() == QLatin1String("DMS"))
            continue;
        auto *widget = static_cast<QWidget *>(window);
        // A window that shows the family already (the start gives it to the application before any
        // window is built) is left as it is: setting it again would visit every control of the window.
        if (widget->font().family() == fontName)
            continue;
        QFont font = widget->font();
        font.setFamily(fontName);
        widget->setFont(font);
    }
    // The library's name over the palette: Japanese names need the interface font as it is; every other
    // language shows them in bold Arial.
    WindowTextsImpl::ForEachWindowChild<QLabel>(QStringLiteral("Form_Main"), QStringLiteral("L_LibName"), [&](QLabel *label) {
        QFont font = label->font();
        if (CurrentLanguage == 25) {
            font.setFamily(fontName);
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            font.setStrikeOut(false);
        } else {
            font.setFamily(QStringLiteral("Arial"));
            font.setBold(true);
        }
        label->setFont(font);
    });
    // The translation wizard's pages take the interface font even where a page set a font of its own.
    WindowTextsImpl::ForEachWindowChild<QStackedWidget>(QStringLiteral("Form_TransWizard"), QStringLiteral("Wizard"),
                                                        [&](QStackedWidget *pages) {
                                                            QFont font = pages->font();
                                                            font.setFamily(fontName);
                                                            pages->setFont(font);
                                                        });
}

void InstallWindowTextAppliers()
{
    SetTextLinesApplier(ApplyTextLines);
    SetInterfaceFontApplier(ApplyInterfaceFontToWindows);
}
