#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built library exports exactly the functions of the C interface's table
# and carries a SONAME.
#
#   check_elf_exports.sh LIBRARY EXPORT_LIST   (the build's kestlink_exports.list)
set -euo pipefail
library=$1 list=$2

expected=$(awk '{ print $1 }' "$list" | sort)
count=$(wc -l <"$list")
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sed 's/@.*//' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ from the C interface's table ($list):"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libkestlink.so.1" ]; then
  echo "SONAME is '$soname', expected libkestlink.so.1"
  exit 1
fi
echo "$count exports, SONAME $soname"
