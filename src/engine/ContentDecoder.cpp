// SPDX-License-Identifier: MIT
#include "engine/ContentDecoder.h"

#include <zlib.h>

#include <cstdint>

#include "base/AsciiText.h"

#ifdef TRAWLIX_HAVE_BROTLI
#include <brotli/decode.h>
#endif
#ifdef TRAWLIX_HAVE_ZSTD
#include <zstd.h>
#endif

namespace {

constexpr std::size_t kChunk = 16384;

// gzip (several members in a row, as the format allows) and zlib-wrapped deflate.
class ZlibDecoder : public ContentDecoder {
  public:
    ZlibDecoder() { m_ok = inflateInit2(&m_stream, 15 + 32) == Z_OK; }
    ~ZlibDecoder() override { inflateEnd(&m_stream); }

    bool Feed(const char* data, std::size_t size, std::string& out) override {
        if (!m_ok) return false;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        while (m_stream.avail_in > 0) {
            if (m_finished) {
                // Another gzip member may follow; anything else after the end is damage.
                if (inflateReset(&m_stream) != Z_OK) return false;
                m_finished = false;
            }
            char buffer[kChunk];
            m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
            m_stream.avail_out = sizeof buffer;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - m_stream.avail_out);
            if (result == Z_STREAM_END) {
                m_finished = true;
            } else if (result != Z_OK && !(result == Z_BUF_ERROR && m_stream.avail_in == 0)) {
                m_ok = false;
                return false;
            }
        }
        return true;
    }
    bool Finished() const override { return m_ok && m_finished; }

  private:
    z_stream m_stream{};
    bool m_ok = false;
    bool m_finished = false;
};

#ifdef TRAWLIX_HAVE_BROTLI
class BrotliDecoder : public ContentDecoder {
  public:
    BrotliDecoder() : m_state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliDecoder() override { BrotliDecoderDestroyInstance(m_state); }

    bool Feed(const char* data, std::size_t size, std::string& out) override {
        if (!m_state || m_failed) return false;
        const auto* in = reinterpret_cast<const std::uint8_t*>(data);
        std::size_t left = size;
        for (;;) {
            std::uint8_t buffer[kChunk];
            std::uint8_t* next = buffer;
            std::size_t room = sizeof buffer;
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(m_state, &left, &in, &room, &next, nullptr);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - room);
            if (result == BROTLI_DECODER_RESULT_ERROR) break;
            if (result == BROTLI_DECODER_RESULT_SUCCESS) {
                m_finished = true;
                if (left == 0) return true;
                break;  // bytes after the end of the stream
            }
            if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return true;
        }
        m_failed = true;
        return false;
    }
    bool Finished() const override { return m_finished && !m_failed; }

  private:
    BrotliDecoderState* m_state;
    bool m_finished = false;
    bool m_failed = false;
};
#endif

#ifdef TRAWLIX_HAVE_ZSTD
class ZstdDecoder : public ContentDecoder {
  public:
    ZstdDecoder() : m_stream(ZSTD_createDStream()) {
        if (m_stream) ZSTD_initDStream(m_stream);
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(m_stream); }

    bool Feed(const char* data, std::size_t size, std::string& out) override {
        if (!m_stream || m_failed) return false;
        ZSTD_inBuffer in{data, size, 0};
        while (in.pos < in.size || m_pending) {
            char buffer[kChunk];
            ZSTD_outBuffer output{buffer, sizeof buffer, 0};
            const std::size_t result = ZSTD_decompressStream(m_stream, &output, &in);
            if (ZSTD_isError(result)) {
                m_failed = true;
                return false;
            }
            out.append(buffer, output.pos);
            // 0: a frame is complete; another may follow in the same body.
            m_finished = result == 0;
            m_pending = output.pos == output.size;
            if (!m_pending && in.pos == in.size) break;
        }
        return true;
    }
    bool Finished() const override { return m_finished && !m_failed; }

  private:
    ZSTD_DStream* m_stream;
    bool m_finished = false;
    bool m_failed = false;
    bool m_pending = false;  // output may still be held in the decoder
};
#endif

}  // namespace

std::unique_ptr<ContentDecoder> ContentDecoder::For(std::string_view contentEncoding) {
    const std::string name = ascii::Lower(ascii::Trim(contentEncoding));
    if (name == "gzip" || name == "x-gzip" || name == "deflate")
        return std::make_unique<ZlibDecoder>();
#ifdef TRAWLIX_HAVE_BROTLI
    if (name == "br") return std::make_unique<BrotliDecoder>();
#endif
#ifdef TRAWLIX_HAVE_ZSTD
    if (name == "zstd") return std::make_unique<ZstdDecoder>();
#endif
    return nullptr;
}

const std::string& ContentDecoder::AcceptedEncodings() {
    static const std::string accepted = std::string("gzip")
#ifdef TRAWLIX_HAVE_BROTLI
                                        + ", br"
#endif
#ifdef TRAWLIX_HAVE_ZSTD
                                        + ", zstd"
#endif
        ;
    return accepted;
}
