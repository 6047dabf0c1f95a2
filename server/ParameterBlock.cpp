#include "server/ParameterBlock.h"

#include "server/FirebirdError.h"

namespace {

void requireLength(const std::string &text, size_t maximum)
{
    if (text.size() > maximum)
        throw FirebirdError("Ein Verbindungsparameter ist länger als " + std::to_string(maximum)
                            + " Bytes");
}

} // namespace

ParameterBlock &ParameterBlock::Tag(int tag)
{
    m_bytes.push_back(static_cast<char>(tag));
    return *this;
}

ParameterBlock &ParameterBlock::ShortText(int tag, const std::string &text)
{
    requireLength(text, 255);
    Tag(tag);
    append(static_cast<std::uint32_t>(text.size()), 1);
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

ParameterBlock &ParameterBlock::LongText(int tag, const std::string &text)
{
    requireLength(text, 65535);
    Tag(tag);
    append(static_cast<std::uint32_t>(text.size()), 2);
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

ParameterBlock &ParameterBlock::SizedNumber(int tag, std::uint32_t value)
{
    Tag(tag);
    append(4, 1);
    append(value, 4);
    return *this;
}

ParameterBlock &ParameterBlock::Number(int tag, std::uint32_t value)
{
    Tag(tag);
    append(value, 4);
    return *this;
}

unsigned short ParameterBlock::Size() const
{
    if (m_bytes.size() > 65535)
        throw FirebirdError("Die Verbindungsparameter sind zu lang");
    return static_cast<unsigned short>(m_bytes.size());
}

void ParameterBlock::append(std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
