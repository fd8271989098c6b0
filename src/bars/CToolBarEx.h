// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QToolBar>
#include <functional>
#include <vector>

class CFlatButton;
class QAction;
class QMainWindow;
class QImage;
class QPainter;

// The toolbar class of every bar of the main window: it paints its buttons itself in the
// flat style. A button shows no frame at rest, a raised frame under the mouse, a sunken one
// while pressed, the checked look while checked, and an embossed picture while disabled; the
// bar draws a two-line gripper and etched separators, and can show a label under each picture.
// Each button is told apart by the command id it was added with.
class CToolBarEx : public QToolBar {
    Q_OBJECT

  public:
    explicit CToolBarEx(const QString& title, QWidget* parent = nullptr);
    ~CToolBarEx() override;

    // Adds a button for action and marks it with its command id.
    QAction* AddButton(QAction* action, int id);
    // Adds a separator of this width (an etched line when narrow, a placeholder when wide).
    QWidget* AddSeparator(int width, int id = 0);
    // The button's index counted from 0 among the bar's items, or -1.
    int CommandToIndex(int id) const;
    int CommandIdAt(int index) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of a button; nullptr for a separator or an unknown id.
    QAction* ActionOf(int id) const;
    // The label shown under the button's picture.
    void SetButtonText(int id, const QString& text);
    QWidget* ButtonWidget(int id) const;
    QWidget* ItemWidget(int index) const;
    int IndexOf(const QWidget* item) const;
    // Every button of the bar, present and later, gets sizeButton; the pictures sizeImage.
    void SetSizes(const QSize& sizeButton, const QSize& sizeImage);

    // Paints button index into painter, which covers the button's own rectangle.
    void PaintButton(QPainter& painter, int index);
    // Embosses what was drawn in rect of image: the picture of a disabled button.
    virtual void DrawDisabledButton(QImage& image, const QRect& rect) const;
    // An etched line in the middle of a separator's rectangle; wide separators stay blank.
    virtual void DrawSeparator(QPainter& painter, const QRect& rect) const;
    virtual void DrawFlatGripper(QPainter& painter) const;

    // The bar's size laid out along orientation. A bar may give up room to fit into length
    // (-1: its natural size); the plain bar never does.
    virtual QSize CalcDynamicLayout(int length, Qt::Orientation orientation);
    // The band at the bar's start that holds the gripper and that it is dragged by.
    QRect GripperRect() const;

    // Repaints one button, when the index is one of the bar's items.
    void InvalidateButton(int index);
    // Where the mouse is, in global coordinates; the cursor unless a test says otherwise.
    void SetCursorSource(std::function<QPoint()> source) { m_cursorPos = std::move(source); }
    bool HasTextLabels() const;
    int HotButton() const { return m_nHotButton; }
    int ImageLeft() const { return m_nImageLeft; }
    int ImageTop() const { return m_nImageTop; }
    const QFont& LabelFont() const { return m_fontLabel; }

    static constexpr int kHotTimerMs = 250;
    // Separators wider than this are placeholders, such as the one under the address box.
    static constexpr int kWidestDrawnSeparator = 8;
    static constexpr int kTopBorder = 2;

    bool m_bFlat = true;
    int m_nImageLeft = 0;
    int m_nImageTop = 0;
    QColor m_clrFace;
    QColor m_clrHighlight;
    QColor m_clrShadow;
    QColor m_clrLight;
    int m_nHotButton = -1;
    int m_nHotTimer = 0;
    std::vector<unsigned> m_arrButtonStates;
    QFont m_fontLabel;
    bool m_bInToolDockBar = false;
    // Set while the bar floats in a small window of its own.
    bool m_bFloatingBar = false;
    // The frame whose dock bars the bar docks in; set when it is docked or floated.
    QMainWindow* m_frame = nullptr;

    static constexpr int kGripperSpace = 12;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Item {
        int id = 0;
        QAction* command = nullptr;  // nullptr for a separator
        QWidget* widget = nullptr;
        QAction* barAction = nullptr;
    };

    void ReadColours();
    void ComputeImageOffsets(int buttonWidth);
    void OnMouseMove(const QPoint& global);
    unsigned StateWord(int index) const;
    void OnUpdateCmdUI();
    QRect ItemRect(int index) const;

    std::vector<Item> m_items;
    void UpdateMargins();

    QSize m_sizeButton;  // invalid until SetSizes: the style's own size
    QWidget* m_gripperSpace = nullptr;
    bool m_dragging = false;
    QPoint m_dragStart;
    std::function<QPoint()> m_cursorPos;
};
