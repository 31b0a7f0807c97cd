#!/usr/bin/env bash
# Makes a stand-in for a CA certificate that is not published where we build:
# a DER certificate with the real one's subject, issuer, validity and serial,
# signed by a throw-away key and marked as a stand-in in its comment. Checks
# that look certificates up by subject find it like the real one; a published
# file dropped in its place replaces it without any code change.
#
# usage: make-standin-cert.sh OUT.der SUBJECT ISSUER NOT_BEFORE NOT_AFTER SERIAL_HEX
#   SUBJECT, ISSUER  in OpenSSL's slash form, e.g. "/C=CN/O=CFCA GT CA"
#   NOT_BEFORE/AFTER as YYYYMMDDHHMMSSZ
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "usage: $0 OUT.der SUBJECT ISSUER NOT_BEFORE NOT_AFTER SERIAL_HEX" >&2
  exit 2
fi
out=$1 subject=$2 issuer=$3 not_before=$4 not_after=$5 serial=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir newcerts
: > index.txt
echo "$serial" > serial
cat > ca.cnf <<CNF
[ ca ]
default_ca = standin
[ standin ]
dir = $work
database = \$dir/index.txt
new_certs_dir = \$dir/newcerts
serial = \$dir/serial
default_md = sha1
policy = anything
unique_subject = no
copy_extensions = none
x509_extensions = standin_ext
[ anything ]
countryName = optional
organizationName = optional
organizationalUnitName = optional
commonName = optional
[ standin_ext ]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
nsComment = "Stand-in, not the published certificate: same subject and issuer, signed by a throw-away key"
CNF

# The issuer's name on a throw-away self-signed key; the real issuer's key
# is not ours, so the stand-in's signature does not verify against it.
openssl req -x509 -newkey rsa:2048 -nodes -keyout issuer.key -out issuer.pem \
  -subj "$issuer" -days 1 -sha256 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -keyout subject.key -out subject.csr \
  -subj "$subject" 2>/dev/null
openssl ca -batch -config ca.cnf -cert issuer.pem -keyfile issuer.key \
  -in subject.csr -out subject.pem -startdate "$not_before" -enddate "$not_after" \
  -preserveDN -notext 2>/dev/null
openssl x509 -in subject.pem -outform der -out "$out.tmp"
mv "$out.tmp" "$out"
