// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QTreeWidget>
#include <string>
#include <unordered_map>

class CVandorDoc;
struct FetchedElement;
struct sElemList;

// The upper pane of a site window's left column: the document's elements as a tree of their
// address segments. Items are only ever added. Runs on the user-interface thread; the
// workers' announcements reach OnElementFetched queued (QueuedEvents).
class MyTree : public QTreeWidget {
  public:
    // Item data roles: the element record of a leaf (0 for a folder) and the picture indexes.
    static constexpr int kElementRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kSelectedImageRole = Qt::UserRole + 2;

    explicit MyTree(CVandorDoc* doc, QWidget* parent = nullptr);

    // Images, style and the bulk fill of the elements present now.
    void OnInitialUpdate();
    // WM_ELEMENT_FETCHED: adds the element from the copies of its fields and keeps its item
    // in m_hTreeItem. The path of the first stored page is expanded; the newest item is kept
    // in view until the user scrolls elsewhere.
    void OnElementFetched(const FetchedElement& fetched);
    // The same for an element whose fields are read here, under ElementLock.
    void OnElementFetched(sElemList* element);
    // Between the two, items are added without a repaint each; EndBatch shows them at once.
    void BeginBatch();
    void EndBatch();
    // The selected item's element shows its local copy in the page views.
    void OnDblclk();

    virtual QTreeWidgetItem* AddElement(const std::string& url, const std::string& localPath,
                                        int loaded, sElemList* element);
    QTreeWidgetItem* FindOrAddChild(QTreeWidgetItem* parent, const QString& text, bool folder,
                                    int loaded, sElemList* element);
    QTreeWidgetItem* AppendLeaf(QTreeWidgetItem* parent, const QString& text, int loaded,
                                sElemList* element);
    void FillFromDocument();

    static sElemList* ElementOf(const QTreeWidgetItem* item);
    static int ImageOf(const QTreeWidgetItem* item);
    static int SelectedImageOf(const QTreeWidgetItem* item);

    bool IsBulkFill() const { return m_bBulkFill != 0; }

  private:
    // Children by their lower-case text, first one of a text only: one table per folder item,
    // nullptr for the top level.
    using ChildTable = QHash<QString, QTreeWidgetItem*>;
    void ShowNewest(QTreeWidgetItem* item);
    QTreeWidgetItem* MakeItem(const QString& text, bool folder, int loaded, sElemList* element);
    void Insert(QTreeWidgetItem* parent, QTreeWidgetItem* item);
    static void SetImages(QTreeWidgetItem* item, int image, int selectedImage);
    void SingleExpand(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    CVandorDoc* m_doc;
    int m_bBulkFill = 0;
    bool m_batch = false;
    bool m_held = false;  // updates are off for the batch
    std::unordered_map<const QTreeWidgetItem*, ChildTable> m_children;
    bool m_firstShown = false;                   // the first stored page's path was expanded
    bool m_follow = true;                        // the newest item is scrolled into view
    bool m_showingNewest = false;                // the view moves to the newest item now
    QTreeWidgetItem* m_pendingNewest = nullptr;  // to show when the batch ends
};
