// Kind number -> record class. One switch in kt_record_factory.cpp; kinds without a class of their own yet
// are plain KT_MNG records that read, write and keep their base fields.
#pragma once

#include <cstdint>
#include <memory>

#include "project/kt_mng.h"

class KT_PROJECT;

// A new record of `kind` (1..15) with its class's defaults and what the container adds for that kind
// (`project` gives the values some kinds take from it, e.g. the play rectangle); null for other kinds.
// KT_PROJECT::NewRecord then sets the title, the GUID and the owner and appends it.
std::unique_ptr<KT_MNG> KtCreateRecord(int32_t kind, KT_PROJECT& project);
