// SPDX-License-Identifier: MIT
#include "ads/PageTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

#include "ads/CWebView.h"
#include "app/GuiTestSupport.h"
#ifdef TRAWLIX_HAVE_WEBENGINE
#include <QWebEnginePage>

#include "ads/MyHtmlView.h"
#endif

namespace guitest {

std::vector<PageViewKind> PageViewKinds() {
#ifdef TRAWLIX_HAVE_WEBENGINE
    return {PageViewKind::HtmlView, PageViewKind::WebView};
#else
    return {PageViewKind::WebView};
#endif
}

std::string KindName(const ::testing::TestParamInfo<PageViewKind>& info) {
    return info.param == PageViewKind::HtmlView ? "FullBrowser" : "Fallback";
}

std::unique_ptr<PagePane> MakePageView([[maybe_unused]] PageViewKind kind, CVandorDoc* doc) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (kind == PageViewKind::HtmlView) return std::unique_ptr<PagePane>(MyHtmlView::Create(doc));
#endif
    return std::make_unique<CWebView>(doc);
}

QVariant Evaluate([[maybe_unused]] PagePane* view, [[maybe_unused]] const QString& script) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (auto* html = dynamic_cast<MyHtmlView*>(view)) {
        // The answer may come after the wait has given up: it must not write into this frame.
        auto answer = std::make_shared<std::pair<bool, QVariant>>();
        html->page()->runJavaScript(script, [answer](const QVariant& result) {
            *answer = {true, result};
        });
        guitest::WaitUntil([&] { return answer->first; });
        return answer->second;
    }
#endif
    return {};
}

std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

QString Title(PagePane* view) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (auto* html = dynamic_cast<MyHtmlView*>(view)) return html->title();
#endif
    return static_cast<CWebView*>(view)->documentTitle();
}

void ClickTheLink(PagePane* view) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (auto* html = dynamic_cast<MyHtmlView*>(view)) {
        html->page()->runJavaScript(QStringLiteral("document.links[0].click()"));
        return;
    }
#endif
    QWidget* browser = view->Widget();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
}

int FirstImageWidth(PagePane* view) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (auto* html = dynamic_cast<MyHtmlView*>(view)) {
        // The answer may come after the wait has given up: it must not write into this frame.
        auto width = std::make_shared<int>(-1);
        html->page()->runJavaScript(QStringLiteral("document.images[0].naturalWidth"),
                                    [width](const QVariant& result) { *width = result.toInt(); });
        guitest::WaitUntil([&] { return *width >= 0; });
        return *width;
    }
#endif
    auto* browser = static_cast<CWebView*>(view);
    const QTextCharFormat image = [&] {
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) return it.fragment().charFormat();
        return QTextCharFormat();
    }();
    const QVariant data = browser->document()->resource(QTextDocument::ImageResource,
                                                        QUrl(image.toImageFormat().name()));
    // Once drawn, the bytes read are kept as the picture they make.
    if (data.typeId() == QMetaType::QPixmap) return data.value<QPixmap>().width();
    if (data.typeId() == QMetaType::QImage) return data.value<QImage>().width();
    return QImage::fromData(data.toByteArray()).width();
}

void StoreImage(const std::string& path, int width) {
    QImage image(width, 5, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

}  // namespace guitest
