/*
 * Constructs the client component: docked to fill, with its border and shadow set to zero.
 */
#include "gui/qel_docker.h"

namespace qel {

DOCKER::DOCKER(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("DOCKER");
    Dock = DOCK_FILL;
    Border = 0;
    Shadow = 0;
}

DOCKER::~DOCKER() = default;

}  // namespace qel
