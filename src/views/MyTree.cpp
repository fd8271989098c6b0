// SPDX-License-Identifier: MIT
#include "views/MyTree.h"

#include <QHeaderView>
#include <QScrollBar>
#include <array>
#include <mutex>

#include "engine/DownloadEvents.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "views/TreeImages.h"

namespace {

// Drawn once and shared by every item: a tree of thousands of items would otherwise draw two
// pictures for each item and for each folder an address passes through. Never freed: pixmaps
// must not outlive the application object, which a static's destruction would.
QIcon IconOf(int image, int selectedImage) {
    using Icons = std::array<std::array<QIcon, TreeImages::kCount>, TreeImages::kCount>;
    static const Icons& icons = *[] {
        auto* all = new Icons;
        for (int i = 0; i < TreeImages::kCount; ++i) {
            for (int j = 0; j < TreeImages::kCount; ++j) {
                (*all)[i][j].addPixmap(TreeImages::Pixmap(i), QIcon::Normal);
                (*all)[i][j].addPixmap(TreeImages::Pixmap(j), QIcon::Selected);
            }
        }
        return all;
    }();
    return icons[image][selectedImage];
}

}  // namespace

MyTree::MyTree(CVandorDoc* doc, QWidget* parent) : QTreeWidget(parent), m_doc(doc) {
    setHeaderHidden(true);
    setColumnCount(1);
    setFrameShape(QFrame::Box);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblclk(); });
    connect(this, &QTreeWidget::currentItemChanged, this, &MyTree::SingleExpand);
    // Every move of the view that is not the tree's own is the user's, whether by the scroll
    // bar, the wheel or the keys: away from the end it stops the following of the newest
    // item, and back at the end it resumes it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_showingNewest) m_follow = value >= verticalScrollBar()->maximum();
    });
}

void MyTree::OnInitialUpdate() {
    setRootIsDecorated(true);  // buttons and lines, also at the root
    setIconSize(QSize(TreeImages::kSize, TreeImages::kSize));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 255));
    setPalette(pal);
    FillFromDocument();
}

void MyTree::BeginBatch() {
    m_batch = true;
}

void MyTree::EndBatch() {
    m_batch = false;
    if (m_held) {
        m_held = false;
        setUpdatesEnabled(true);
    }
    if (QTreeWidgetItem* newest = std::exchange(m_pendingNewest, nullptr)) ShowNewest(newest);
}

void MyTree::OnElementFetched(const FetchedElement& fetched) {
    if (m_batch && !m_held) {
        // Only a batch that adds items turns updates off: turning them on repaints the tree.
        m_held = true;
        setUpdatesEnabled(false);
    }
    QTreeWidgetItem* item =
        AddElement(fetched.url, fetched.localPath, fetched.loaded, fetched.element);
    if (fetched.element != nullptr) {
        std::lock_guard<std::mutex> lock(ElementLock);
        fetched.element->m_hTreeItem = item;
    }
    if (item == nullptr) return;
    if (!m_firstShown && fetched.loaded != 0) {
        m_firstShown = true;
        for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent())
            p->setExpanded(true);
    }
    if (m_batch)
        m_pendingNewest = item;
    else
        ShowNewest(item);
}

void MyTree::OnElementFetched(sElemList* element) {
    FetchedElement fetched;
    {
        std::lock_guard<std::mutex> lock(ElementLock);
        fetched = {element, element->m_Url, element->m_LocalPath, element->m_bLoaded};
    }
    OnElementFetched(fetched);
}

void MyTree::ShowNewest(QTreeWidgetItem* item) {
    if (!m_follow) return;
    m_showingNewest = true;
    scrollToItem(item);
    m_showingNewest = false;
}

QTreeWidgetItem* MyTree::AddElement(const std::string& url, const std::string& /*localPath*/,
                                    int loaded, sElemList* element) {
    // The first segment ("http:") is looked for among the top-level items: one root per
    // scheme.
    QTreeWidgetItem* current = nullptr;
    QString rest = QString::fromStdString(url);
    for (qsizetype p = rest.indexOf(u'/'); p >= 0; p = rest.indexOf(u'/')) {
        if (p > 0) current = FindOrAddChild(current, rest.left(p), true, 0, nullptr);
        rest = rest.mid(p + 1);
    }
    if (!rest.isEmpty()) {
        current = m_bBulkFill ? AppendLeaf(current, rest, loaded, element)
                              : FindOrAddChild(current, rest, false, loaded, element);
    }
    return current;
}

QTreeWidgetItem* MyTree::FindOrAddChild(QTreeWidgetItem* parent, const QString& text, bool folder,
                                        int loaded, sElemList* element) {
    const auto table = m_children.find(parent);
    if (table != m_children.end()) {
        const auto found = table->second.constFind(text.toLower());
        if (found != table->second.constEnd()) {
            QTreeWidgetItem* child = found.value();
            // A leaf that turns out to be a folder segment takes the folder pictures and
            // keeps its element.
            if (folder && (ImageOf(child) != TreeImages::kClosedFolder ||
                           SelectedImageOf(child) != TreeImages::kOpenFolder)) {
                SetImages(child, TreeImages::kClosedFolder, TreeImages::kOpenFolder);
            }
            return child;
        }
    }
    QTreeWidgetItem* item = MakeItem(text, folder, loaded, element);
    Insert(parent, item);
    return item;
}

QTreeWidgetItem* MyTree::AppendLeaf(QTreeWidgetItem* parent, const QString& text, int loaded,
                                    sElemList* element) {
    QTreeWidgetItem* item = MakeItem(text, false, loaded, element);
    Insert(parent, item);
    return item;
}

void MyTree::FillFromDocument() {
    if (m_doc == nullptr) return;
    m_bBulkFill = 1;
    {
        // Held for the whole fill, so AddElement and what it calls must not take ElementLock
        // again: a std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(ElementLock);
        for (const auto& element : m_doc->m_ElemList) {
            element->m_hTreeItem =
                AddElement(element->m_Url, element->m_LocalPath, element->m_bLoaded, element.get());
        }
    }
    m_bBulkFill = 0;
}

void MyTree::OnDblclk() {
    QTreeWidgetItem* selected = currentItem();
    if (selected == nullptr || m_doc == nullptr) return;
    std::string path;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(ElementLock);
        for (const auto& element : m_doc->m_ElemList) {
            if (element->m_hTreeItem == selected) {
                // The path is copied under the lock because ShowPage runs after the lock is
                // released.
                path = element->m_LocalPath;
                found = true;
                break;
            }
        }
    }
    // Outside the lock: the page views may take their time.
    if (found) m_doc->ShowPage(path);
}

sElemList* MyTree::ElementOf(const QTreeWidgetItem* item) {
    return reinterpret_cast<sElemList*>(item->data(0, kElementRole).value<quintptr>());
}

int MyTree::ImageOf(const QTreeWidgetItem* item) {
    return item->data(0, kImageRole).toInt();
}

int MyTree::SelectedImageOf(const QTreeWidgetItem* item) {
    return item->data(0, kSelectedImageRole).toInt();
}

QTreeWidgetItem* MyTree::MakeItem(const QString& text, bool folder, int loaded,
                                  sElemList* element) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    if (folder) {
        SetImages(item, TreeImages::kClosedFolder, TreeImages::kOpenFolder);
        item->setData(0, kElementRole, QVariant::fromValue<quintptr>(0));
    } else {
        const int image = loaded != 0 ? TreeImages::kStoredPage : TreeImages::kNotStored;
        SetImages(item, image, image);
        item->setData(0, kElementRole, QVariant::fromValue(reinterpret_cast<quintptr>(element)));
    }
    return item;
}

void MyTree::Insert(QTreeWidgetItem* parent, QTreeWidgetItem* item) {
    if (parent != nullptr)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    ChildTable& table = m_children[parent];
    const QString key = item->text(0).toLower();
    if (!table.contains(key)) table.insert(key, item);
}

void MyTree::SetImages(QTreeWidgetItem* item, int image, int selectedImage) {
    // The indexes are stored beside the icon because a QIcon cannot be asked for them; ImageOf and
    // SelectedImageOf read them back.
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    item->setIcon(0, IconOf(image, selectedImage));
}

void MyTree::SingleExpand(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (previous != nullptr) {
        bool ancestor = false;
        // Moving to an item inside previous must leave previous open, or the new current item
        // would be hidden. Going from a to its sibling b closes a.
        for (QTreeWidgetItem* p = current; p != nullptr; p = p->parent()) ancestor |= p == previous;
        if (!ancestor) previous->setExpanded(false);
    }
    if (current != nullptr) current->setExpanded(true);
}
