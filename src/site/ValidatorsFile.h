// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

class ElemList;

// The validators of a document's stored copies (the servers' ETag and Last-Modified values,
// byte for byte) live in a text file of their own beside the document file, so that the
// document file keeps its layout. For F.tlx it is F.tlx.validators:
//
//   Trawlix validators 1
//   document <size of the document file> <FNV-1a 64 of its bytes, 16 hex digits>
//   <address> TAB <ETag> TAB <Last-Modified> LF      (one line per element that has one)
//
// The second line ties the file to the document bytes it was written with: a document saved
// again by a program that does not know this file, or another document's file put in its
// place, is told apart and not trusted.

std::string ValidatorsPath(const std::string& documentPath);

// The file's bytes; "" when no element has a validator. Takes ElementLock, so the caller must
// not hold it.
std::string SerializeValidators(std::string_view documentBytes, const ElemList& list);

// Gives the elements the validators of the file's lines. On a damaged file or one that belongs
// to other document bytes no element is changed and the message to report is returned, else "".
std::string ParseValidators(std::string_view bytes, std::string_view documentBytes,
                            const std::string& nameForMessages, ElemList& list);

// Writes the file with the document's atomic write, or removes an old one when no element has
// a validator. "" on success, else the message to show.
std::string WriteValidatorsFile(const std::string& documentPath, std::string_view documentBytes,
                                const ElemList& list);
// A missing file is no fault: the document simply has no validators yet.
std::string ReadValidatorsFile(const std::string& documentPath, std::string_view documentBytes,
                               ElemList& list);
