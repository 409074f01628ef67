#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed player there with nothing else on the
# path: it must find what it needs under the prefix and render three frames headless. The build's
# install manifest is left as it was.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/tessaloom-install.XXXXXX)
# cmake --install writes BUILD_DIR/install_manifest.txt, which the uninstall target reads: the user's own
# install's list is put back afterwards (or the test's removed), so that uninstall still removes that.
manifest="$build/install_manifest.txt"
saved="$prefix.manifest"
if [[ -f "$manifest" ]]; then cp -p "$manifest" "$saved"; fi
restore() {
  if [[ -f "$saved" ]]; then mv -f "$saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$prefix"
}
trap restore EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tessaloom bin/tessaloom-doc share/tessaloom/common_res.dll share/tessaloom/demo.dds; do
  [[ -f "$prefix/$file" ]] || { echo "install_check: $file was not installed" >&2; exit 1; }
done
env -i PATH=/nonexistent HOME="$prefix" XDG_CONFIG_HOME="$prefix/config" \
  "$prefix/bin/tessaloom" --render "$prefix/frames" --frames 3 --size 640x360 >/dev/null
for n in 1 2 3; do
  frame=$(printf '%s/frames/frame_%05d.png' "$prefix" "$n")
  [[ -s "$frame" ]] || { echo "install_check: the installed player wrote no $frame" >&2; exit 1; }
done
# The installed inspector reads the installed document.
env -i PATH=/nonexistent "$prefix/bin/tessaloom-doc" dump "$prefix/share/tessaloom/demo.dds" >/dev/null
echo "install_check: the installed player rendered 3 frames from $prefix"
