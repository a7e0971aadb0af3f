#!/usr/bin/env bash
# The ParaView reader plug-in (paraview/marlin_pdf_reader.py) under Debian's ParaView,
# headless: it opens a fixture, and what it returns must equal what VTK's reader gets from
# the file `marlin export` writes. Optional: ParaView is a large download.
# Usage: scripts/run-paraview-test.sh [preset]   (after scripts/run-tests.sh [preset])
#
# Debian 12's python3-paraview conflicts with python3-vtk9, which the tests use; unless it
# is installed already, it is unpacked into build/paraview-python instead of installed.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bin=build/$preset/bin
if [ ! -x "$bin/marlin" ]; then
  echo "run-paraview-test: build first (scripts/run-tests.sh $preset)" >&2
  exit 1
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
missing=()
for p in paraview xvfb xauth; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "run-paraview-test: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if dpkg-query -W -f='${Status}' python3-paraview 2>/dev/null | grep -q '^install ok installed$'; then
  pvpython=(pvpython)
else
  root=$PWD/build/paraview-python
  if [ ! -x "$root/usr/bin/pvpython3.11" ]; then
    rm -rf "$root" && mkdir -p "$root"
    (cd "$root" && apt-get download python3-paraview >/dev/null && dpkg -x python3-paraview_*.deb .)
  fi
  export PYTHONPATH=$root/usr/lib/python3/dist-packages
  export MARLIN_PARAVIEW_PYTHONPATH=$PYTHONPATH
  pvpython=("$root/usr/bin/pvpython3.11")
fi

xvfb-run -a "${pvpython[@]}" --force-offscreen-rendering \
  tests/paraview/check_marlin_reader.py "$PWD/paraview/marlin_pdf_reader.py" "$PWD/$bin/marlin" \
  "$PWD/tests/fixtures/pdf/m02_movie15_multi.pdf" "$PWD/tests/fixtures/pdf/h05_not_a_pdf.pdf"
