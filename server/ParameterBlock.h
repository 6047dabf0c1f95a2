#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The byte blocks that carry parameters to the client library (database, transaction and service
// parameter blocks): tags, texts with a one- or two-byte length, and four-byte numbers, all in the
// little-endian order the library expects.
class ParameterBlock
{
public:
    ParameterBlock &Tag(int tag);
    // A text led by a one-byte length; throws FirebirdError when it is longer than 255 bytes.
    ParameterBlock &ShortText(int tag, const std::string &text);
    // A text led by a two-byte length; throws FirebirdError when it is longer than 65535 bytes.
    ParameterBlock &LongText(int tag, const std::string &text);
    // A four-byte number with its length byte (database parameter blocks).
    ParameterBlock &SizedNumber(int tag, std::uint32_t value);
    // A four-byte number without length byte (service parameter blocks).
    ParameterBlock &Number(int tag, std::uint32_t value);

    const char *Data() const { return m_bytes.data(); }
    // Throws FirebirdError when the block has grown beyond what the library takes.
    unsigned short Size() const;

private:
    void append(std::uint32_t value, int bytes);

    std::vector<char> m_bytes;
};
