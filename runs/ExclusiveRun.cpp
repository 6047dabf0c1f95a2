#include "runs/ExclusiveRun.h"

namespace {

bool g_active = false;

} // namespace

ExclusiveRun::ExclusiveRun() : m_taken(!g_active)
{
    if (m_taken)
        g_active = true;
}

ExclusiveRun::~ExclusiveRun()
{
    if (m_taken)
        g_active = false;
}

bool ExclusiveRun::Active()
{
    return g_active;
}
