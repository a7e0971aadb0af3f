#!/usr/bin/env bash
# Installs what is missing, builds Marlin, and exports the 3D models of the example PDF to a
# VTK file that ParaView opens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
mkdir -p build/example
out=build/example/multi_page_models.vtk
build/default/bin/marlin export examples/multi_page_models.pdf -o "$out" --force
echo "The VTK file is $(pwd)/$out"
