// SPDX-License-Identifier: MIT
#include "support/Compress.h"

#include <zlib.h>

#ifdef TRAWLIX_TEST_HAVE_BROTLI
#include <brotli/encode.h>
#endif
#ifdef TRAWLIX_TEST_HAVE_ZSTD
#include <zstd.h>
#endif

namespace testsupport {

namespace {

std::optional<std::string> Gzip(const std::string& body) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string out(deflateBound(&stream, body.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> Compressed(const std::string& encoding, const std::string& body) {
    if (encoding == "gzip") return Gzip(body);
#ifdef TRAWLIX_TEST_HAVE_BROTLI
    if (encoding == "br") {
        std::string out(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
        std::size_t size = out.size();
        if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                   BROTLI_DEFAULT_MODE, body.size(),
                                   reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                                   reinterpret_cast<std::uint8_t*>(out.data())))
            return std::nullopt;
        out.resize(size);
        return out;
    }
#endif
#ifdef TRAWLIX_TEST_HAVE_ZSTD
    if (encoding == "zstd") {
        std::string out(ZSTD_compressBound(body.size()), '\0');
        const std::size_t size = ZSTD_compress(out.data(), out.size(), body.data(), body.size(), 3);
        if (ZSTD_isError(size)) return std::nullopt;
        out.resize(size);
        return out;
    }
#endif
    return std::nullopt;
}

}  // namespace testsupport
