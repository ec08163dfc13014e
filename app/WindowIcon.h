#pragma once

// Gives every window of the program the project's icon, in each size the
// build rendered from data/quorvel.svg, so no SVG plugin is needed to show it.
void InstallWindowIcon();
