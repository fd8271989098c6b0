// SPDX-License-Identifier: MIT
#include "ads/CopyFetch.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

constexpr const char* kCopyFetch = R"JS(
(() => {
  if (location.protocol !== 'trawlix-copy:' || typeof fetch !== 'function') return;
  const browserFetch = fetch.bind(globalThis);
  globalThis.fetch = function (input, init) {
    const text = input instanceof Request ? input.url : String(input);
    let url;
    try { url = new URL(text, document.baseURI); } catch (e) { return browserFetch(input, init); }
    if (url.protocol !== 'trawlix-copy:') return browserFetch(input, init);
    const method = (init && init.method) || (input instanceof Request ? input.method : 'GET');
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open(method, url.href);
      xhr.responseType = 'arraybuffer';
      xhr.onload = () => {
        const type = xhr.getResponseHeader('Content-Type');
        const response = new Response(xhr.response, {
          status: xhr.status || 200,
          headers: type ? {'Content-Type': type} : {},
        });
        Object.defineProperty(response, 'url', {value: url.href});
        resolve(response);
      };
      xhr.onerror = () => reject(new TypeError('Failed to fetch'));
      xhr.onabort = xhr.onerror;
      if (init && init.signal) init.signal.addEventListener('abort', () => xhr.abort());
      xhr.send();
    });
  };
})();
)JS";

}  // namespace

void AddCopyFetch([[maybe_unused]] QWebEngineProfile* profile) {
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    QWebEngineScript script;
    script.setName(QStringLiteral("copy-fetch"));
    script.setSourceCode(QString::fromLatin1(kCopyFetch));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile->scripts()->insert(script);
#endif
}
