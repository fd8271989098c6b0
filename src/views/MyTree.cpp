// SPDX-License-Identifier: MIT
#include "views/MyTree.h"

#include <QHeaderView>
#include <array>
#include <mutex>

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
    if (!m_held) return;
    m_held = false;
    setUpdatesEnabled(true);
}

void MyTree::OnElementFetched(sElemList* element) {
    if (m_batch && !m_held) {
        // Only a batch that adds items turns updates off: turning them on repaints the tree.
        m_held = true;
        setUpdatesEnabled(false);
    }
    // The worker set these fields under the lock before it announced the element.
    element->m_hTreeItem =
        AddElement(element->m_Url, element->m_LocalPath, element->m_bLoaded, element);
}

QTreeWidgetItem* MyTree::AddElement(const std::string& url, const std::string& /*localPath*/,
                                    int loaded, sElemList* element) {
    QTreeWidgetItem* current = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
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
    if (parent != nullptr) {
        const QString wanted = text.toLower();
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (child->text(0).toLower() != wanted) continue;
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
}

void MyTree::SetImages(QTreeWidgetItem* item, int image, int selectedImage) {
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    item->setIcon(0, IconOf(image, selectedImage));
}

void MyTree::SingleExpand(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (previous != nullptr) {
        bool ancestor = false;
        for (QTreeWidgetItem* p = current; p != nullptr; p = p->parent()) ancestor |= p == previous;
        if (!ancestor) previous->setExpanded(false);
    }
    if (current != nullptr) current->setExpanded(true);
}
