' Names are case-insensitive everywhere, keywords too.
DIM Counter AS INTEGER
SUB Bump() : counter = COUNTER + 1 : END SUB
bump : BUMP() : Bump()
print(inttostr(counter))  ' expect: 3
