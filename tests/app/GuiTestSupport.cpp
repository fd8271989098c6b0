// SPDX-License-Identifier: MIT
#include "app/GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include "support/WaitFor.h"

namespace guitest {

// Carries GUI tests past modal dialogs and through the event loop. A modal dialog blocks the call
// that opened it while events still run, so ModalAnswerer works from a timer: every 10 ms Poll
// looks for a visible modal widget, records it and answers it once. WaitUntil and ProcessEvents
// also send deferred deletions, which would otherwise stay posted.
ModalAnswerer::ModalAnswerer(Answer answer) : m_answer(std::move(answer)) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() {
    m_timer.stop();
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // Marked on the dialog itself: a later dialog may reuse the same address.
    if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool()) return;
    // Set before the answer runs, since an answer that itself runs events would let the timer take
    // up the same dialog again.
    modal->setProperty("answered", true);
    m_titles.push_back(modal->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) m_texts.push_back(box->text());
    for (QLabel* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty()) m_texts.push_back(label->text());
    if (m_answer) {
        m_answer(modal);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->accept();
    }
}

ModalAnswerer::Answer Press(const QString& text) {
    return [text](QWidget* dialog) {
        for (auto* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text().remove(u'&') == text) {
                button->click();
                return;
            }
        }
    };
}

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    return testsupport::WaitFor(
        [&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return predicate();
        },
        timeout);
}

void ProcessEvents() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it keeps unpainted places equal between runs.
    image.fill(Qt::black);
    widget->render(&image);
    return image;
}

}  // namespace guitest
