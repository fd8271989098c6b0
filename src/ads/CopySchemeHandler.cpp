// SPDX-License-Identifier: MIT
#include "ads/CopySchemeHandler.h"

#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <utility>

#include "site/ContentTypes.h"

CopySchemeHandler::CopySchemeHandler(std::function<StoredCopy()> copy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_copy(std::move(copy)) {}

void CopySchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    // A copy answers what it stored; it takes nothing in.
    if (job->requestMethod() != "GET" && job->requestMethod() != "HEAD") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::string file = m_copy().FileOf(job->requestUrl());
    if (file.empty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* device = new QFile(QString::fromStdString(file), job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(QByteArray::fromStdString(ContentTypeOf(file)), device);
}
