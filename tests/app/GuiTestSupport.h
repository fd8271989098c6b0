// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <ostream>

class QWidget;

namespace guitest {

// Answers the modal dialogs that open while it lives: records each one's title and texts and
// then lets answer close it (by default: accept it, as pressing OK does).
class ModalAnswerer {
  public:
    using Answer = std::function<void(QWidget* dialog)>;

    explicit ModalAnswerer(Answer answer = {});
    ~ModalAnswerer();

    int Count() const { return m_titles.size(); }
    const QStringList& Titles() const { return m_titles; }
    // Every label and message box text of every dialog answered, in order.
    const QStringList& Texts() const { return m_texts; }

  private:
    void Poll();

    Answer m_answer;
    QTimer m_timer;
    QStringList m_titles;
    QStringList m_texts;
};

// An answer that presses the dialog's button of that text, mnemonic marks aside.
ModalAnswerer::Answer Press(const QString& text);

// Runs the event loop until predicate holds or timeout passes.
bool WaitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Delivers the queued events that are due now.
void ProcessEvents();

// The widget as painted, pixel for pixel.
QImage Render(QWidget* widget);

}  // namespace guitest

// Readable texts and colours in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QColor& colour, std::ostream* os) {
    *os << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << " x " << size.height();
}

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}
