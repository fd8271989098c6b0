// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Undoes the Content-Encoding of an answer's body as it streams in, and tells whether the
// encoded stream came to its proper end: a compressed body cut short decodes without an error
// up to the cut, so only its missing end shows that it is not whole.
class ContentDecoder {
  public:
    virtual ~ContentDecoder() = default;

    // A decoder for the Content-Encoding value ("gzip", "x-gzip", "deflate", "br", "zstd",
    // without regard to case), nullptr for the identity and for encodings not known here.
    static std::unique_ptr<ContentDecoder> For(std::string_view contentEncoding);
    // The Accept-Encoding value of what For can decode: "gzip", then "br" and "zstd" when the
    // build has them.
    static const std::string& AcceptedEncodings();

    // Appends the bytes decoded from data to out. False when the stream is corrupt, or goes
    // on after its end.
    virtual bool Feed(const char* data, std::size_t size, std::string& out) = 0;
    // The stream has come to its end.
    virtual bool Finished() const = 0;
};
