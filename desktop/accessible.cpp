#include "desktop/accessible.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QRectF>

#include "desktop/announcer.hpp"
#include "desktop/window.hpp"
#include "game/view/nodes.hpp"

namespace tallyrow {

namespace {

QAccessible::Role role_of(NodeRole role) {
    switch (role) {
        case NodeRole::Button:
            return QAccessible::PushButton;
        case NodeRole::PageTab:
            return QAccessible::PageTab;
        case NodeRole::ListItem:
            return QAccessible::ListItem;
        case NodeRole::CheckBox:
            return QAccessible::CheckBox;
        case NodeRole::RadioButton:
            return QAccessible::RadioButton;
        case NodeRole::Text:
            // A text with a caret that keys place operators at: clients read it as text and
            // follow the caret.
            return QAccessible::EditableText;
        case NodeRole::Panel:
            return QAccessible::Pane;
        case NodeRole::Group:
            return QAccessible::Grouping;
        case NodeRole::List:
            return QAccessible::List;
        case NodeRole::PageTabList:
            return QAccessible::PageTabList;
        case NodeRole::Dialog:
            // A question that has to be answered before anything else: an alert, as a message
            // dialog is.
            return QAccessible::AlertMessage;
        case NodeRole::Notice:
            return QAccessible::Notification;
        case NodeRole::Label:
            break;
    }
    return QAccessible::StaticText;
}

bool can_press(const Node& node) {
    return node.pressable && (node.tap.has_value() || node.place_operator.has_value());
}

AccessibilitySink sink = nullptr;

void raise(QAccessibleEvent&& event) {
    if (sink) {
        sink(&event);
    } else {
        QAccessible::updateAccessibility(&event);
    }
}

class WindowAccessible;

// One node of the screen: a control, a text or a container of them. It reads its node from the
// window's list; the window moves it along when the node's place in the list changes, and lets it
// go when the node leaves the screen.
class NodeAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface {
  public:
    NodeAccessible(WindowAccessible& root, std::size_t index) : root_(root), index_(index) {}

    std::size_t index() const { return index_; }
    void move_to(std::size_t index) { index_ = index; }
    // The node has left the screen, but this object stays a while as it was: see
    // WindowAccessible::departed_.
    void depart(Node node) {
        node.focused = false;
        departed_ = std::move(node);
    }
    bool departed() const { return departed_.has_value(); }
    const WindowAccessible& root() const { return root_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Action: "Press" does what a tap on it does.
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    // Text, for the row: its words, with the keyboard caret.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override { return static_cast<int>(name().size()); }
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override;
    // A character read alone: an operator's or the equals sign's word is one sign.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override;

  private:
    const Node* node() const;
    QString name() const;

    WindowAccessible& root_;
    std::size_t index_;
    std::optional<Node> departed_;
};

// The game window: a frame named by its title. Its children are the nodes of the screen shown
// that sit directly on it; containers hold the rest. Only nodes in sight are objects: a long
// list's rows scrolled out of sight are not, and the list tells how many rows it has.
class WindowAccessible final : public QAccessibleObject {
  public:
    explicit WindowAccessible(GameWindow* window) : QAccessibleObject(window) { refresh(false); }
    ~WindowAccessible() override {
        drop_children();
        for (const QAccessible::Id id : departed_) QAccessible::deleteAccessibleInterface(id);
    }

    GameWindow* game_window() const { return static_cast<GameWindow*>(object()); }
    const std::vector<Node>& nodes() const { return nodes_; }

    QWindow* window() const override { return game_window(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(qApp);
    }
    // The screen's nodes, then the status line that says what an input changed (once it has).
    int childCount() const override {
        return static_cast<int>(top_.size()) + (announcer_.status() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override;

    // Reads the screen's nodes afresh; with `announce`, tells clients what changed.
    void refresh(bool announce);
    // Says what the latest input changed, if the game has something to say.
    void say_news();
    // Says the note of a first read, once.
    void say_first_read_note();
    // Logical window rectangle to screen pixels, and back.
    QRect on_screen(const Rect& r) const;
    QPointF logical(const QPoint& p) const;

    // The object for node `index`, made when first asked for.
    QAccessibleInterface* object_for(std::size_t index) const;
    // The nodes shown inside node `index`, or directly on the window for none.
    const std::vector<std::size_t>& children_of(std::optional<std::size_t> index) const {
        return index ? kids_[*index] : top_;
    }

  private:
    void drop_children();
    void arrange(const std::vector<std::size_t>& shown);
    QAccessibleInterface* known(std::size_t index) const;

    std::vector<Node> nodes_;
    std::vector<std::size_t> shown_;  // the nodes that are objects, in reading order
    std::vector<std::size_t> top_;
    std::vector<std::vector<std::size_t>> kids_;
    std::optional<std::size_t> caret_;
    mutable std::vector<QAccessible::Id> ids_;  // by node; 0: not asked for yet
    // The focused objects that left the screen lately, kept as they were, on no parent but the
    // window. A reader told of the new focus compares it with the one before to say which panel
    // the focus entered; an object already gone would leave it saying no panel at all. The
    // reader asks after the event, so they outlive the refresh that removed them.
    std::vector<QAccessible::Id> departed_;
    Announcer announcer_{*this};
};

int position_in(const std::vector<std::size_t>& list, std::size_t index) {
    const auto it = std::find(list.begin(), list.end(), index);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// ---- NodeAccessible ----

const Node* NodeAccessible::node() const {
    if (departed_) return &*departed_;
    const std::vector<Node>& nodes = root_.nodes();
    return index_ < nodes.size() ? &nodes[index_] : nullptr;
}

QString NodeAccessible::name() const {
    const Node* n = node();
    return n ? QString::fromStdString(n->name) : QString();
}

bool NodeAccessible::isValid() const {
    return root_.isValid() && node() != nullptr;
}

QWindow* NodeAccessible::window() const {
    return root_.window();
}

QAccessibleInterface* NodeAccessible::parent() const {
    const Node* n = node();
    if (n && n->parent && !departed_) return root_.object_for(*n->parent);
    return const_cast<WindowAccessible*>(&root_);
}

QAccessibleInterface* NodeAccessible::child(int index) const {
    if (departed_) return nullptr;
    const std::vector<std::size_t>& kids = root_.children_of(index_);
    if (index < 0 || static_cast<std::size_t>(index) >= kids.size()) return nullptr;
    return root_.object_for(kids[static_cast<std::size_t>(index)]);
}

int NodeAccessible::childCount() const {
    return node() && !departed_ ? static_cast<int>(root_.children_of(index_).size()) : 0;
}

int NodeAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* kid = dynamic_cast<const NodeAccessible*>(child);
    if (!kid || &kid->root() != &root_ || !node() || departed_ || kid->departed()) return -1;
    return position_in(root_.children_of(index_), kid->index());
}

QAccessibleInterface* NodeAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* kid = child(i);
        if (kid && kid->rect().contains(x, y)) return kid;
    }
    return nullptr;
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> NodeAccessible::relations(
    QAccessible::Relation match) const {
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> out;
    const Node* n = node();
    if (!n || departed_) return out;
    const std::vector<Node>& nodes = root_.nodes();
    // A heading labels the container it stands in.
    if (n->heading && n->parent && match.testFlag(QAccessible::Labelled)) {
        out.append({root_.object_for(*n->parent), QAccessible::Labelled});
    }
    if (match.testFlag(QAccessible::Label)) {
        for (const std::size_t kid : root_.children_of(index_)) {
            if (nodes[kid].heading) out.append({root_.object_for(kid), QAccessible::Label});
        }
    }
    // A text tied to a control (the row's line, its running total) and the control, both ways.
    const auto tie = [&](const std::optional<std::size_t> Node::*to, QAccessible::RelationFlag from,
                         QAccessible::RelationFlag back) {
        if ((n->*to) && match.testFlag(from)) out.append({root_.object_for(*(n->*to)), from});
        if (!match.testFlag(back)) return;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            if (nodes[k].*to == index_) out.append({root_.object_for(k), back});
        }
    };
    tie(&Node::label_for, QAccessible::Labelled, QAccessible::Label);
    tie(&Node::controlled_by, QAccessible::Controller, QAccessible::Controlled);
    return out;
}

QString NodeAccessible::text(QAccessible::Text t) const {
    const Node* n = node();
    if (!n) return {};
    // The row's words are its text, read with the caret in it; a name repeating them would be
    // said before them, twice on every focus.
    if (t == QAccessible::Name) return n->role == NodeRole::Text ? QString() : name();
    if (t != QAccessible::Description) return {};
    if (n->role == NodeRole::Text && n->description.empty()) {
        // The line under the row says which puzzle it is ("Daily puzzle of 1 December") and the
        // time to beat: it describes the row, and a reader says it with the row.
        for (const Node& other : root_.nodes()) {
            if (other.role == NodeRole::Label && other.id == "line") {
                return QString::fromStdString(other.name);
            }
        }
    }
    return QString::fromStdString(n->description);
}

QRect NodeAccessible::rect() const {
    const Node* n = node();
    return n ? root_.on_screen(n->rect) : QRect();
}

QAccessible::Role NodeAccessible::role() const {
    const Node* n = node();
    if (!n) return QAccessible::NoRole;
    if (n->heading) return QAccessible::Heading;
    // Only a dialog that asks a question is an alert; the result card is a dialog to look at.
    if (n->role == NodeRole::Dialog && n->description.empty()) return QAccessible::Dialog;
    return role_of(n->role);
}

QAccessible::State NodeAccessible::state() const {
    QAccessible::State s;
    const Node* n = node();
    if (!n) {
        s.invalid = true;
        return s;
    }
    s.focusable = n->focusable;
    s.focused = n->focused;
    if (n->role == NodeRole::PageTab) {
        s.selectable = true;
        s.selected = n->selected;
    }
    if (n->checked) {
        s.checkable = true;
        s.checked = *n->checked;
    }
    s.disabled = n->dimmed;
    s.readOnly = n->role == NodeRole::Label;
    // The row takes operators typed into it while it is played: a text field, not read-only text.
    s.editable = n->role == NodeRole::Text && !n->pressable;
    s.modal = n->role == NodeRole::Dialog;
    // A list row scrolled out of the panel is still in the list, but not on the screen.
    QRectF shown(QPointF(), root_.game_window() ? root_.game_window()->size() : QSize());
    if (n->clip) shown &= QRectF(n->clip->x, n->clip->y, n->clip->w, n->clip->h);
    s.offscreen = !shown.intersects(QRectF(n->rect.x, n->rect.y, n->rect.w, n->rect.h));
    return s;
}

void* NodeAccessible::interface_cast(QAccessible::InterfaceType type) {
    const Node* n = node();
    if (!n) return nullptr;
    if (type == QAccessible::ActionInterface && (can_press(*n) || n->focusable)) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    if (type == QAccessible::TextInterface && n->role == NodeRole::Text) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return nullptr;
}

QStringList NodeAccessible::actionNames() const {
    QStringList names;
    const Node* n = node();
    if (!n) return names;
    if (can_press(*n)) names << pressAction();
    // Also what a client's "grab focus" asks for.
    if (n->focusable) names << setFocusAction();
    return names;
}

// A key as the desktop's toolkits write an accelerator: "<Control>n" for "Ctrl+N".
QString accelerator(const std::string& key) {
    QString rest = QString::fromStdString(key);
    QString out;
    if (rest.startsWith(QStringLiteral("Ctrl+"))) {
        out = QStringLiteral("<Control>");
        rest = rest.mid(5);
    }
    if (rest == QStringLiteral("Enter")) rest = QStringLiteral("Return");
    // The operators by their key names.
    static const std::pair<QString, QString> NAMES[] = {
        {QStringLiteral("+"), QStringLiteral("plus")},
        {QStringLiteral("-"), QStringLiteral("minus")},
        {QStringLiteral("*"), QStringLiteral("asterisk")},
        {QStringLiteral("/"), QStringLiteral("slash")}};
    for (const auto& [typed, name] : NAMES) {
        if (rest == typed) rest = name;
    }
    if (rest.size() == 1) rest = rest.toLower();
    return out + rest;
}

QStringList NodeAccessible::keyBindingsForAction(const QString& action) const {
    const Node* n = node();
    if (!n || n->key_binding.empty() || action != pressAction() || !can_press(*n)) return {};
    // Mnemonic, key sequence and shortcut, as clients read a binding: the key is a shortcut that
    // acts from anywhere on the screen, so that a reader says it with the control.
    return {QString(), QString(), accelerator(n->key_binding)};
}

void NodeAccessible::doAction(const QString& action) {
    const Node* n = node();
    GameWindow* w = root_.game_window();
    if (!n || !w || departed_) return;
    if (action == pressAction() && can_press(*n)) w->activate_node(index_);
    if (action == setFocusAction() && n->focusable) w->focus_node(index_);
}

int NodeAccessible::cursorPosition() const {
    GameWindow* w = root_.game_window();
    if (!w) return 0;
    const std::optional<std::size_t> offset = w->view().caret_offset();
    return offset ? std::min(static_cast<int>(*offset), characterCount()) : 0;
}

void NodeAccessible::setCursorPosition(int position) {
    if (GameWindow* w = root_.game_window(); w && position >= 0) {
        w->place_caret(static_cast<std::size_t>(position));
    }
}

QString NodeAccessible::text(int start, int end) const {
    const QString all = name();
    if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
    start = std::clamp(start, 0, end);
    return all.mid(start, end - start);
}

QRect NodeAccessible::characterRect(int offset) const {
    const Node* n = node();
    if (!n || offset < 0 || static_cast<std::size_t>(offset) >= n->character_boxes.size()) {
        return {};
    }
    return root_.on_screen(n->character_boxes[static_cast<std::size_t>(offset)]);
}

int NodeAccessible::offsetAtPoint(const QPoint& point) const {
    const Node* n = node();
    if (!n) return -1;
    const QPointF p = root_.logical(point);
    for (std::size_t i = 0; i < n->character_boxes.size(); ++i) {
        const Rect& b = n->character_boxes[i];
        if (QRectF(b.x, b.y, b.w, b.h).contains(p)) return static_cast<int>(i);
    }
    return -1;
}

QString NodeAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                     int* end) const {
    const Node* n = node();
    if (n && type == QAccessible::CharBoundary && offset >= 0) {
        const auto at = static_cast<std::size_t>(offset);
        for (const Node::Sign& s : n->signs) {
            if (s.start <= at && at < s.end) {
                *start = static_cast<int>(s.start);
                *end = static_cast<int>(s.end);
                return QString::fromStdString(s.sign);
            }
        }
    }
    return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
}

QString NodeAccessible::attributes(int offset, int* start, int* end) const {
    *start = 0;
    *end = std::max(offset, characterCount());
    return {};
}

// ---- WindowAccessible ----

QAccessibleInterface* WindowAccessible::object_for(std::size_t index) const {
    if (index >= nodes_.size()) return nullptr;
    if (ids_.size() < nodes_.size()) ids_.resize(nodes_.size(), 0);
    QAccessible::Id& id = ids_[index];
    if (QAccessibleInterface* known = id ? QAccessible::accessibleInterface(id) : nullptr) {
        return known;
    }
    // The cache owns the interface from here on; it lives while its node stays on the screen.
    auto* made = new NodeAccessible(const_cast<WindowAccessible&>(*this), index);
    id = QAccessible::registerAccessibleInterface(made);
    return made;
}

QAccessibleInterface* WindowAccessible::child(int index) const {
    if (index == static_cast<int>(top_.size())) return announcer_.status();
    if (index < 0 || static_cast<std::size_t>(index) >= top_.size()) return nullptr;
    return object_for(top_[static_cast<std::size_t>(index)]);
}

int WindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child && child == announcer_.status()) return static_cast<int>(top_.size());
    const auto* node = dynamic_cast<const NodeAccessible*>(child);
    if (!node || &node->root() != this || node->departed()) return -1;
    return position_in(top_, node->index());
}

QAccessibleInterface* WindowAccessible::focusChild() const {
    for (const std::size_t i : shown_) {
        if (nodes_[i].focused) return object_for(i);
    }
    return nullptr;
}

QString WindowAccessible::text(QAccessible::Text t) const {
    const GameWindow* w = game_window();
    if (t == QAccessible::Name && w) return w->title();
    return {};
}

QRect WindowAccessible::rect() const {
    const GameWindow* w = game_window();
    return w ? QRect(w->mapToGlobal(QPoint()), w->size()) : QRect();
}

QAccessible::State WindowAccessible::state() const {
    QAccessible::State s;
    const GameWindow* w = game_window();
    if (!w) {
        s.invalid = true;
        return s;
    }
    s.active = w->isActive();
    s.focusable = true;
    s.invisible = !w->isVisible();
    s.sizeable = true;
    s.movable = true;
    return s;
}

QRect WindowAccessible::on_screen(const Rect& r) const {
    const GameWindow* w = game_window();
    if (!w) return {};
    const QPoint origin = w->mapToGlobal(QPoint());
    return QRectF(origin.x() + r.x, origin.y() + r.y, r.w, r.h).toAlignedRect();
}

QPointF WindowAccessible::logical(const QPoint& p) const {
    const GameWindow* w = game_window();
    if (!w) return {};
    return QPointF(p - w->mapToGlobal(QPoint()));
}

QAccessibleInterface* WindowAccessible::known(std::size_t index) const {
    if (index >= ids_.size() || !ids_[index]) return nullptr;
    return QAccessible::accessibleInterface(ids_[index]);
}

void WindowAccessible::drop_children() {
    for (const QAccessible::Id id : std::exchange(ids_, {})) {
        if (id) QAccessible::deleteAccessibleInterface(id);
    }
}

void WindowAccessible::arrange(const std::vector<std::size_t>& shown) {
    shown_ = shown;
    top_.clear();
    kids_.assign(nodes_.size(), {});
    for (const std::size_t i : shown_) {
        const std::optional<std::size_t>& parent = nodes_[i].parent;
        (parent && *parent < nodes_.size() ? kids_[*parent] : top_).push_back(i);
    }
}

void WindowAccessible::refresh(bool announce) {
    GameWindow* w = game_window();
    if (!w) return;
    std::vector<Node> next = w->view().nodes();
    const std::vector<std::size_t> next_shown = nodes_in_sight(next);
    const std::optional<std::size_t> caret = w->view().caret_offset();
    const std::vector<Node> before = screen_nodes(nodes_, shown_);
    const std::vector<Node> after = screen_nodes(next, next_shown);
    const std::vector<std::optional<std::size_t>> matches = match_nodes(before, after);
    const std::vector<NodeEvent> events = node_events(before, caret_, after, caret);
    using Kind = NodeEvent::Kind;

    // A node whose container comes or goes with it is told of with its container alone.
    std::vector<bool> removed(nodes_.size(), false), added(next.size(), false);
    for (const NodeEvent& event : events) {
        if (event.kind == Kind::Removed) removed[shown_[event.index]] = true;
        if (event.kind == Kind::Added) added[next_shown[event.index]] = true;
    }
    const auto inside = [](const std::vector<Node>& all, const std::vector<bool>& marked,
                           std::size_t i) {
        return all[i].parent && *all[i].parent < marked.size() && marked[*all[i].parent];
    };

    // What went away goes while the old list still describes it, the innermost first. A client
    // never shown an object (nobody asked for it) is not told of it either.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->kind != Kind::Removed) continue;
        const std::size_t i = shown_[it->index];
        QAccessibleInterface* gone = known(i);
        if (!gone) continue;
        if (announce && !inside(nodes_, removed, i)) {
            raise(QAccessibleEvent(gone, QAccessible::ObjectDestroyed));
        }
        if (announce && nodes_[i].focused) {
            static_cast<NodeAccessible*>(gone)->depart(nodes_[i]);
            departed_.push_back(std::exchange(ids_[i], 0));
            // A few are enough: a reader speaks each focus before the next one comes.
            constexpr std::size_t KEPT = 4;
            if (departed_.size() > KEPT) {
                QAccessible::deleteAccessibleInterface(departed_.front());
                departed_.erase(departed_.begin());
            }
            continue;
        }
        QAccessible::deleteAccessibleInterface(ids_[i]);
        ids_[i] = 0;
    }
    // What stays keeps its object, at its new place in the list.
    std::vector<QAccessible::Id> kept(next.size(), 0);
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (!matches[k]) continue;
        const std::size_t from = shown_[*matches[k]], to = next_shown[k];
        if (auto* node = static_cast<NodeAccessible*>(known(from))) {
            node->move_to(to);
            kept[to] = std::exchange(ids_[from], 0);
        }
    }
    for (const QAccessible::Id id : ids_) {
        if (id) QAccessible::deleteAccessibleInterface(id);
    }
    ids_ = std::move(kept);
    nodes_ = std::move(next);
    arrange(next_shown);
    caret_ = caret;
    if (!announce) return;
    const bool undone = w->view().take_undone();

    for (const NodeEvent& event : events) {
        if (event.kind == Kind::Removed) continue;
        const std::size_t i = shown_[event.index];
        if (event.kind == Kind::Added && inside(nodes_, added, i)) continue;
        QAccessibleInterface* node = object_for(i);
        if (!node) continue;
        QAccessible::State changed;
        switch (event.kind) {
            case Kind::Removed:
                break;
            case Kind::Added:
                raise(QAccessibleEvent(node, QAccessible::ObjectCreated));
                break;
            case Kind::NameChanged:
                // The row has no name of its own: its words change as its text.
                if (nodes_[i].role != NodeRole::Text) {
                    raise(QAccessibleEvent(node, QAccessible::NameChanged));
                }
                break;
            case Kind::DescriptionChanged:
                raise(QAccessibleEvent(node, QAccessible::DescriptionChanged));
                break;
            case Kind::TextChanged:
                if (undone) break;
                raise(QAccessibleTextUpdateEvent(
                    node, 0, QString::fromStdString(before[*matches[event.index]].name),
                    QString::fromStdString(nodes_[i].name)));
                break;
            case Kind::CheckedChanged:
                changed.checked = true;
                raise(QAccessibleStateChangeEvent(node, changed));
                break;
            case Kind::DimmedChanged:
                changed.disabled = true;
                raise(QAccessibleStateChangeEvent(node, changed));
                break;
            case Kind::SelectedChanged:
                raise(QAccessibleEvent(node, QAccessible::Selection));
                break;
            case Kind::FocusMoved:
                // A reader names the panel a focus enters, but not for a page tab: a panel that
                // opens on its tab (the history) is named here first.
                if (nodes_[i].role == NodeRole::PageTab) {
                    std::size_t top = i;
                    while (nodes_[top].parent && *nodes_[top].parent < top) {
                        top = *nodes_[top].parent;
                    }
                    if (top != i && added[top] && !nodes_[top].name.empty()) {
                        announcer_.say(QString::fromStdString(nodes_[top].name), raise);
                    }
                }
                raise(QAccessibleEvent(node, QAccessible::Focus));
                break;
            case Kind::Pressed:
                // A press that leaves the focus where it was is told as the focus landing there
                // again: the reader says the button once more, after the row's change.
                raise(QAccessibleEvent(node, QAccessible::Focus));
                break;
            case Kind::CaretMoved:
                raise(QAccessibleTextCursorEvent(node, static_cast<int>(caret_.value_or(0))));
                break;
        }
    }
}

void WindowAccessible::say_news() {
    GameWindow* w = game_window();
    if (!w) return;
    if (const std::optional<std::string> said = w->view().take_announcement()) {
        announcer_.say(QString::fromStdString(*said), raise);
    }
}

void WindowAccessible::say_first_read_note() {
    GameWindow* w = game_window();
    if (!w) return;
    if (const std::optional<std::string> note = w->view().take_first_read_note()) {
        announcer_.say(QString::fromStdString(*note), raise);
    }
}

QAccessibleInterface* make_interface(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<GameWindow*>(object)) return new WindowAccessible(window);
    return nullptr;
}

}  // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(make_interface);
        return true;
    }();
    (void)installed;
}

AccessibilitySink set_accessibility_sink(AccessibilitySink to) {
    return std::exchange(sink, to);
}

void sync_accessibility(GameWindow& window) {
    if (QAccessible::isActive()) refresh_accessibility(window);
}

void refresh_accessibility(GameWindow& window) {
    if (auto* root =
            dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(&window))) {
        root->refresh(true);
        root->say_news();
    }
}

void tell_focus(GameWindow& window) {
    if (!QAccessible::isActive()) return;
    auto* root = dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(&window));
    if (!root) return;
    root->refresh(true);
    if (QAccessibleInterface* focused = root->focusChild()) {
        raise(QAccessibleEvent(focused, QAccessible::Focus));
        root->say_first_read_note();
    }
}

}  // namespace tallyrow
