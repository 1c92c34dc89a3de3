<?xml version="1.0" encoding="UTF-8"?>
<!--
  Boat diagram document of a monohull: the source document /ZAN (INPUT with the
  record's fields, the stored OUTPUT, and gsd with the dimensions of the largest
  sails) as the flat document `boat` that the diagram loads by element name.

  The hull is not measured here: its stations and heights are placeholders in
  proportion to the length overall (LOA, else 1.16 * (J + E)).

  Numbers are written with "." and three decimals (lengths) or two (girths and
  areas); a field that is empty or no number counts as 0.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:key name="f" match="/ZAN/INPUT/FIELD" use="@fieldname"/>

  <xsl:variable name="gsd" select="/ZAN/gsd"/>

  <!-- the record's numbers (0 when empty or no number) -->
  <xsl:variable name="LOA" select="sum(key('f', 'LOA')/@value[number(.) = number(.)])"/>
  <xsl:variable name="J" select="sum(key('f', 'J')/@value[number(.) = number(.)])"/>
  <xsl:variable name="E" select="sum(key('f', 'E')/@value[number(.) = number(.)])"/>
  <xsl:variable name="P" select="sum(key('f', 'P')/@value[number(.) = number(.)])"/>
  <xsl:variable name="BAS" select="sum(key('f', 'BAS')/@value[number(.) = number(.)])"/>
  <xsl:variable name="IG" select="sum(key('f', 'IG')/@value[number(.) = number(.)])"/>
  <xsl:variable name="ISP" select="sum(key('f', 'ISP')/@value[number(.) = number(.)])"/>
  <xsl:variable name="FSD" select="sum(key('f', 'FSD')/@value[number(.) = number(.)])"/>
  <xsl:variable name="SPN" select="sum(key('f', 'SPN')/@value[number(.) = number(.)])"/>
  <xsl:variable name="asymCLOnly" select="sum(key('f', 'AsymCLOnly')/@value[number(.) = number(.)]) = 1
                                          or translate(key('f', 'AsymCLOnly')/@value, 'TRUE', 'true') = 'true'"/>
  <xsl:variable name="metric" select="not(normalize-space(key('f', 'Metric')/@value) = '0')"/>
  <xsl:variable name="areaUnit">
    <xsl:choose>
      <xsl:when test="$metric">m²</xsl:when>
      <xsl:otherwise>ft²</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- length overall, and the hull placeholders that follow from it -->
  <xsl:variable name="loa">
    <xsl:choose>
      <xsl:when test="$LOA != 0"><xsl:value-of select="$LOA"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="1.16 * ($J + $E)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- the spinnaker configuration drawn: a boat that carries both kinds (2)
       shows the larger; an asymmetric tacked on the centre line only is 1 -->
  <xsl:variable name="gsdSym" select="sum($gsd/area_sym[number(.) = number(.)])"/>
  <xsl:variable name="gsdAsym" select="sum($gsd/area_asym[number(.) = number(.)])"/>
  <xsl:variable name="spnSym" select="$gsdSym * number($SPN = 0 or $SPN = 2)"/>
  <xsl:variable name="spnAsym" select="$gsdAsym * number($SPN = 1 or $SPN = 2)"/>
  <xsl:variable name="spn">
    <xsl:choose>
      <xsl:when test="$SPN = 2 and $spnSym &gt; $spnAsym">0</xsl:when>
      <xsl:when test="$SPN = 2 and $asymCLOnly">1</xsl:when>
      <xsl:when test="$SPN = 2">2</xsl:when>
      <xsl:otherwise><xsl:value-of select="normalize-space(key('f', 'SPN')/@value)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- a field's text as stored, or 0 when it is empty -->
  <xsl:template name="flag">
    <xsl:param name="name"/>
    <xsl:variable name="v" select="normalize-space(key('f', $name)/@value)"/>
    <xsl:choose>
      <xsl:when test="string-length($v) = 0">0</xsl:when>
      <xsl:otherwise><xsl:value-of select="$v"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- a length field with three decimals -->
  <xsl:template name="len">
    <xsl:param name="name"/>
    <xsl:value-of select="format-number(sum(key('f', $name)/@value[number(.) = number(.)]), '0.000')"/>
  </xsl:template>

  <!-- a gsd value copied -->
  <xsl:template name="gsd">
    <xsl:param name="name"/>
    <xsl:value-of select="$gsd/*[name() = $name]"/>
  </xsl:template>

  <!-- a girth of the largest mainsail or mizzen, with the value as measured -->
  <xsl:template name="girth">
    <xsl:param name="name"/>
    <xsl:param name="format" select="'0.00'"/>
    <xsl:variable name="g" select="$gsd/*[name() = $name]"/>
    <xsl:attribute name="measured">
      <xsl:value-of select="format-number(sum($g/@measured[number(.) = number(.)]), $format)"/>
    </xsl:attribute>
    <xsl:value-of select="format-number(sum($g[number(.) = number(.)]), $format)"/>
  </xsl:template>

  <!-- an area of gsd with two decimals and its unit -->
  <xsl:template name="area">
    <xsl:param name="name"/>
    <xsl:attribute name="units"><xsl:value-of select="$areaUnit"/></xsl:attribute>
    <xsl:value-of select="format-number(sum($gsd/*[name() = $name][number(.) = number(.)]), '0.00')"/>
  </xsl:template>

  <xsl:template match="/">
    <boat version="1.13">
      <width>1654</width>
      <height>1654</height>
      <yachtName><xsl:value-of select="key('f', 'YachtName')/@value"/></yachtName>
      <sailNumber><xsl:value-of select="key('f', 'SailNo_IRC')/@value"/></sailNumber>
      <loa><xsl:value-of select="format-number($loa, '0.000')"/></loa>
      <sffp>0.500</sffp>
      <safp><xsl:value-of select="format-number(0.9 * $loa, '0.000')"/></safp>
      <oh_fwd><xsl:value-of select="format-number(0.015 * $loa, '0.000')"/></oh_fwd>
      <oh_aft><xsl:value-of select="format-number(0.90 * $loa, '0.000')"/></oh_aft>
      <y><xsl:value-of select="format-number(0.006 * $loa, '0.000')"/></y>
      <hbi><xsl:value-of select="0.092 * $loa"/></hbi>
      <jz><xsl:value-of select="0.092 * $loa"/></jz>
      <ff><xsl:value-of select="format-number(0.1 * $loa, '0.000')"/></ff>
      <fa><xsl:value-of select="format-number(0.084 * $loa, '0.000')"/></fa>
      <ib><xsl:call-template name="flag"><xsl:with-param name="name" select="'IB'"/></xsl:call-template></ib>
      <ic><xsl:call-template name="flag"><xsl:with-param name="name" select="'IC'"/></xsl:call-template></ic>
      <iib>
        <xsl:choose>
          <xsl:when test="$IG div ($P + $BAS) &lt; 0.98"><xsl:value-of select="format-number($IG, '0.000')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number(0.9 * $IG, '0.000')"/></xsl:otherwise>
        </xsl:choose>
      </iib>
      <headfoil><xsl:value-of select="number($FSD &gt; 0 or $FSD = -3)"/></headfoil>
      <trnsm><xsl:call-template name="flag"><xsl:with-param name="name" select="'Trnsm'"/></xsl:call-template></trnsm>
      <sfj><xsl:call-template name="len"><xsl:with-param name="name" select="'SFJ'"/></xsl:call-template></sfj>
      <j><xsl:value-of select="format-number($J, '0.000')"/></j>
      <mdl1><xsl:call-template name="len"><xsl:with-param name="name" select="'MDL1'"/></xsl:call-template></mdl1>
      <mdt1><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT1'"/></xsl:call-template></mdt1>
      <mdl2><xsl:call-template name="len"><xsl:with-param name="name" select="'MDL2'"/></xsl:call-template></mdl2>
      <mdt2><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT2'"/></xsl:call-template></mdt2>
      <tl><xsl:call-template name="len"><xsl:with-param name="name" select="'TL'"/></xsl:call-template></tl>
      <bas><xsl:value-of select="format-number($BAS, '0.000')"/></bas>
      <p><xsl:value-of select="format-number($P, '0.000')"/></p>
      <e><xsl:value-of select="format-number($E, '0.000')"/></e>
      <ig><xsl:value-of select="format-number($IG, '0.000')"/></ig>
      <fsta><xsl:call-template name="flag"><xsl:with-param name="name" select="'FSTA'"/></xsl:call-template></fsta>
      <nobs><xsl:call-template name="flag"><xsl:with-param name="name" select="'NOBS'"/></xsl:call-template></nobs>
      <furl><xsl:call-template name="flag"><xsl:with-param name="name" select="'Furl'"/></xsl:call-template></furl>
      <cmast><xsl:call-template name="flag"><xsl:with-param name="name" select="'CMast'"/></xsl:call-template></cmast>
      <inf><xsl:call-template name="flag"><xsl:with-param name="name" select="'INF'"/></xsl:call-template></inf>
      <spr>0<xsl:value-of select="normalize-space(key('f', 'SPR')/@value)"/></spr>
      <bdm><xsl:call-template name="len"><xsl:with-param name="name" select="'BD'"/></xsl:call-template></bdm>
      <mfrl><xsl:call-template name="flag"><xsl:with-param name="name" select="'MFRL'"/></xsl:call-template></mfrl>
      <artsprit><xsl:call-template name="flag"><xsl:with-param name="name" select="'ArtSprit'"/></xsl:call-template></artsprit>
      <jmp><xsl:call-template name="flag"><xsl:with-param name="name" select="'Jumpers'"/></xsl:call-template></jmp>
      <mgl><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGL'"/></xsl:call-template></mgl>
      <mgm><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGM'"/></xsl:call-template></mgm>
      <mgu><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGU'"/></xsl:call-template></mgu>
      <mgt><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGT'"/></xsl:call-template></mgt>
      <hb><xsl:call-template name="girth"><xsl:with-param name="name" select="'HB'"/><xsl:with-param name="format" select="'0.000'"/></xsl:call-template></hb>
      <mgl_height><xsl:value-of select="$gsd/MGLH"/></mgl_height>
      <mgm_height><xsl:value-of select="$gsd/MGMH"/></mgm_height>
      <mgu_height><xsl:value-of select="$gsd/MGUH"/></mgu_height>
      <mgt_height><xsl:value-of select="$gsd/MGTH"/></mgt_height>
      <lpg><xsl:value-of select="$gsd/LPG"/></lpg>
      <jl><xsl:value-of select="$gsd/JL"/></jl>
      <lpg0><xsl:value-of select="$gsd/LPG0"/></lpg0>
      <jl0><xsl:value-of select="$gsd/JL0"/></jl0>
      <j0><xsl:value-of select="$gsd/J0"/></j0>
      <ig0><xsl:value-of select="$gsd/IG0"/></ig0>
      <jgm><xsl:value-of select="$gsd/JGM"/></jgm>
      <eb><xsl:call-template name="len"><xsl:with-param name="name" select="'EB'"/></xsl:call-template></eb>
      <basy><xsl:call-template name="len"><xsl:with-param name="name" select="'BASY'"/></xsl:call-template></basy>
      <bdmy><xsl:call-template name="len"><xsl:with-param name="name" select="'BDY'"/></xsl:call-template></bdmy>
      <py><xsl:call-template name="len"><xsl:with-param name="name" select="'PY'"/></xsl:call-template></py>
      <ey><xsl:call-template name="len"><xsl:with-param name="name" select="'EY'"/></xsl:call-template></ey>
      <iy><xsl:call-template name="len"><xsl:with-param name="name" select="'IY'"/></xsl:call-template></iy>
      <mdl1y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDL1Y'"/></xsl:call-template></mdl1y>
      <mdt1y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT1Y'"/></xsl:call-template></mdt1y>
      <mdl2y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDL2Y'"/></xsl:call-template></mdl2y>
      <mdt2y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT2Y'"/></xsl:call-template></mdt2y>
      <tly><xsl:call-template name="len"><xsl:with-param name="name" select="'TLY'"/></xsl:call-template></tly>
      <mgly><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGLY'"/></xsl:call-template></mgly>
      <mgmy><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGMY'"/></xsl:call-template></mgmy>
      <mguy><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGUY'"/></xsl:call-template></mguy>
      <mgty><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGTY'"/></xsl:call-template></mgty>
      <hby><xsl:call-template name="girth"><xsl:with-param name="name" select="'HBY'"/><xsl:with-param name="format" select="'0.000'"/></xsl:call-template></hby>
      <sps>
        <xsl:choose>
          <xsl:when test="string-length(normalize-space(key('f', 'ISP')/@value)) = 0">0</xsl:when>
          <xsl:when test="$spn = 2"><xsl:value-of select="format-number($BAS * 0.6, '0.000')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($ISP * 0.15, '0.000')"/></xsl:otherwise>
        </xsl:choose>
      </sps>
      <spl><xsl:call-template name="len"><xsl:with-param name="name" select="'SPL'"/></xsl:call-template></spl>
      <isp><xsl:value-of select="format-number($ISP, '0.000')"/></isp>
      <tps><xsl:call-template name="len"><xsl:with-param name="name" select="'TPS'"/></xsl:call-template></tps>
      <sf><xsl:value-of select="$gsd/SF"/></sf>
      <smw><xsl:value-of select="$gsd/SMG"/></smw>
      <sl><xsl:value-of select="$gsd/SL"/></sl>
      <asf><xsl:value-of select="$gsd/ASF"/></asf>
      <amg><xsl:value-of select="$gsd/AMG"/></amg>
      <asl><xsl:value-of select="$gsd/ASL"/></asl>
      <spn><xsl:value-of select="$spn"/></spn>
      <area_jib><xsl:call-template name="area"><xsl:with-param name="name" select="'area_jib'"/></xsl:call-template></area_jib>
      <area_sym><xsl:call-template name="area"><xsl:with-param name="name" select="'area_sym'"/></xsl:call-template></area_sym>
      <area_asym><xsl:call-template name="area"><xsl:with-param name="name" select="'area_asym'"/></xsl:call-template></area_asym>
      <area_main><xsl:call-template name="area"><xsl:with-param name="name" select="'area_main'"/></xsl:call-template></area_main>
      <area_mizzen><xsl:call-template name="area"><xsl:with-param name="name" select="'area_mizzen'"/></xsl:call-template></area_mizzen>
      <area_code0 color="$FF0000"><xsl:call-template name="area"><xsl:with-param name="name" select="'area_code0'"/></xsl:call-template></area_code0>
    </boat>
  </xsl:template>
</xsl:stylesheet>
